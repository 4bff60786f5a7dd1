#pragma once

#include <memory>
#include <string>

#include "Quorrel/preferences/Setting.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The "Treemap labels" group: how wide a treemap tile must be to carry its filename, and the
// text size of those names. Both are read from their keys each time, so whatever wrote them last
// shows; a step writes the key at once and posts nothing (the treemap reads the same keys).
class TreemapLabelSettingsModel {
 public:
  struct Stepper {
    const DoubleSetting& setting;
    OfferedRange range;
    double step;
  };
  static const Stepper minimumWidth;
  static const Stepper fontSize;

  explicit TreemapLabelSettingsModel(std::shared_ptr<UserDefaults> defaults);

  double value(const Stepper& stepper) const;
  // The whole points of the value, fraction cut off, as "60 pt"; a value beyond the offered range
  // shows as the nearer end, which is where the first step takes it.
  std::string valueText(const Stepper& stepper) const;
  bool canStep(const Stepper& stepper, int direction) const;
  // Moves by one step (direction +1 or -1), stopping at the ends of the range.
  void step(const Stepper& stepper, int direction);

 private:
  std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace quorrel
