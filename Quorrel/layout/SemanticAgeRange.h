#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How long ago an item was modified, in the buckets the age colouring uses: from a date in the
// future through today to beyond the user's chosen horizon.
enum class SemanticAgeRange { future, today, week, month, sixMonths, longTail, nearingHorizon, beyondHorizon };

inline constexpr std::size_t kSemanticAgeRangeCount = 8;

template <>
struct RawValueNames<SemanticAgeRange> {
  static constexpr std::array<std::string_view, kSemanticAgeRangeCount> names{
      "future", "today", "week", "month", "sixMonths", "longTail", "nearingHorizon", "beyondHorizon"};
};

}  // namespace quorrel
