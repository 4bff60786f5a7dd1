#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a setting does with a number outside its range: nothing, clamp it to the nearer bound,
// take the setting's default instead, or take the default on reading but clamp on writing (a
// hand-edited value reads as the default while the settings' own controls stop at the bounds).
enum class RangeRule { none, clamp, valid, validClampedOnWrite };

template <typename T>
struct RangeCheck {
  RangeRule rule = RangeRule::none;
  T lower{};
  T upper{};

  // The value a read gives for a stored `value`.
  constexpr T applied(T value, T fallback) const {
    if (rule == RangeRule::none || (value >= lower && value <= upper)) {
      return value;
    }
    return rule == RangeRule::clamp ? std::clamp(value, lower, upper) : fallback;
  }

  // The value a write stores for `value`.
  constexpr T appliedOnWrite(T value, T fallback) const {
    return rule == RangeRule::validClampedOnWrite ? std::clamp(value, lower, upper) : applied(value, fallback);
  }
};

template <typename T>
constexpr RangeCheck<T> clampTo(T lower, T upper) {
  return {RangeRule::clamp, lower, upper};
}

template <typename T>
constexpr RangeCheck<T> validIn(T lower, T upper) {
  return {RangeRule::valid, lower, upper};
}

template <typename T>
constexpr RangeCheck<T> validInClampedOnWrite(T lower, T upper) {
  return {RangeRule::validClampedOnWrite, lower, upper};
}

// The range a settings control offers for a key that is bound directly and checked by no read.
struct OfferedRange {
  double lower;
  double upper;
};

// One user-defaults key: its text, its default and the notification its setter posts (empty:
// none). The kinds follow the stored value: a Boolean, a 64-bit integer, a double, or the raw
// value of an enumeration.
struct BoolSetting {
  std::string_view key;
  bool defaultValue;
  std::string_view notification = {};
};

struct IntegerSetting {
  std::string_view key;
  std::int64_t defaultValue;
  RangeCheck<std::int64_t> check = {};
  std::string_view notification = {};
};

// A value that is not finite reads as the default before the range is checked.
struct DoubleSetting {
  std::string_view key;
  double defaultValue;
  RangeCheck<double> check = {};
  std::string_view notification = {};
};

template <RawValueEnum E>
struct EnumSetting {
  std::string_view key;
  E defaultValue;
  std::string_view notification = {};
};

}  // namespace quorrel
