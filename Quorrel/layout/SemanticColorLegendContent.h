#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/layout/SemanticColorDescriptor.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What the colour legend panel shows for its inputs, and the horizon dates its controls ask for:
// the panel's logic without Qt, so that it can be checked directly. A value; any thread.
class SemanticColorLegendContent {
 public:
  struct Inputs {
    SemanticColorMode mode = SemanticColorMode::fileKind;
    std::vector<SemanticColorDescriptor> entries;
    std::vector<SemanticColorMode> availableModes;
    std::string visualizationName;  // "Treemap", "Sunburst"
    std::optional<Timestamp> ageHorizonDate;
    std::optional<Timestamp> ageHorizonEarliestDate;
    Timestamp ageHorizonReferenceDate{};

    friend bool operator==(const Inputs&, const Inputs&) = default;
  };

  struct ModeChoice {
    SemanticColorMode mode;
    std::string title;
    bool checked = false;  // the active mode
  };

  struct Row {
    std::string bucketID;
    std::string label;
    std::string symbolName;
    double red = 0, green = 0, blue = 0, alpha = 1;  // sRGB of the swatch, not gamut-mapped
  };

  // The Modified Age horizon slider, over look-back spans in seconds.
  struct HorizonControl {
    double minimumSpan = 0;
    double maximumSpan = 0;
    double span = 0;  // where the slider stands
    double step = 0;  // one accessibility increment: a twentieth of the range
    std::string title;         // "Look back to " and the date
    std::string dateText;      // the horizon date in the medium style
    std::string relativeText;  // the horizon date relative to the reference date
  };

  static constexpr double kMinimumSpan = 15'552'000;   // 180 days
  static constexpr double kDefaultUpperSpan = 630'720'000;  // 7,300 days

  explicit SemanticColorLegendContent(Inputs inputs);

  const Inputs& inputs() const noexcept { return inputs_; }
  std::string menuLabel() const;
  std::vector<ModeChoice> modeChoices() const;
  std::string menuTooltip() const;
  std::string menuAccessibilityLabel() const;
  std::string menuAccessibilityHint() const;
  std::string hideLabel() const;  // the hide button's tooltip and accessibility label
  std::string panelAccessibilityLabel() const;
  std::vector<Row> rows() const;
  // Only in the Modified Age mode with a horizon date.
  std::optional<HorizonControl> horizonControl() const;

  // The horizon date for the slider at `span`, and for one accessibility step either way.
  Timestamp horizonDateForSpan(double span) const;
  std::optional<Timestamp> incrementedHorizon() const;
  std::optional<Timestamp> decrementedHorizon() const;

  static constexpr const char* kHorizonTooltip =
      "Modified Age horizon \xE2\x80\x94 the long tail's ceiling. Files older than this date all read as "
      "\"beyond your chosen horizon.\"";

  // "Dec 14, 2026" in the local time zone.
  static std::string mediumDateText(Timestamp date);
  // "3 days ago", "in 2 hours": the largest whole unit, spelled out.
  static std::string relativeDateText(Timestamp date, Timestamp reference);

 private:
  Inputs inputs_;
};

}  // namespace quorrel
