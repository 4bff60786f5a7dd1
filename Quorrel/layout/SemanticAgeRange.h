#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How long ago an item was modified, in the buckets the age colouring uses: from a date in the
// future through today to beyond the user's chosen horizon. JSON form: the raw value string.
enum class SemanticAgeRange { future, today, week, month, sixMonths, longTail, nearingHorizon, beyondHorizon };

inline constexpr std::size_t kSemanticAgeRangeCount = 8;

template <>
struct RawValueNames<SemanticAgeRange> {
  static constexpr std::array<std::string_view, kSemanticAgeRangeCount> names{
      "future", "today", "week", "month", "sixMonths", "longTail", "nearingHorizon", "beyondHorizon"};
};

// The legend text of a range; the dashes are en dashes.
constexpr std::string_view label(SemanticAgeRange range) noexcept {
  constexpr std::array<std::string_view, kSemanticAgeRangeCount> labels{
      "Future timestamp",       "Modified today",
      "1\u20137 days old",      "1\u20134 weeks old",
      "1\u20136 months old",    "More than 6 months old",
      "Approaching your chosen horizon", "Older than your chosen horizon"};
  return labels[static_cast<std::size_t>(range)];
}

}  // namespace quorrel
