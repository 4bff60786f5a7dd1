#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The Change Log tab: how often the Files Changed list takes new changes and how many it keeps.
// A stored value between the choices is kept as it is, with no choice shown as selected, until
// the user picks one.
class ChangeLogTabModel {
 public:
  static constexpr std::array<double, 5> intervals{0.1, 0.2, 0.5, 1.0, 2.0};
  static constexpr std::array<std::int64_t, 5> sizes{10, 30, 100, 500, 1000};

  explicit ChangeLogTabModel(std::shared_ptr<UserDefaults> defaults);

  double interval() const { return interval_; }
  std::int64_t bufferSize() const { return bufferSize_; }
  // Indexes into `intervals` and `sizes`; nothing for a value between the choices.
  std::optional<std::size_t> intervalChoice() const;
  std::optional<std::size_t> sizeChoice() const;

  // Each writes only when the choice differs from the value shown.
  void chooseInterval(std::size_t choice);
  void chooseSize(std::size_t choice);

  static std::string intervalTitle(double seconds);   // "0.5 s"
  static std::string sizeTitle(std::int64_t entries);  // "100 entries"

 private:
  std::shared_ptr<UserDefaults> defaults_;
  double interval_;
  std::int64_t bufferSize_;
};

}  // namespace quorrel
