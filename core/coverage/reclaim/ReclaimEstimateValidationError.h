#pragma once

#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// A reclaim figure below zero, refused when the value is built or decoded. Names which figure.
enum class ReclaimEstimateValidationError { negativeAllocatedBytes, negativeAvailableCapacity };

template <>
struct RawValueNames<ReclaimEstimateValidationError> {
  static constexpr std::array<std::string_view, 2> names{"negative_allocated_bytes", "negative_available_capacity"};
};

std::string message(ReclaimEstimateValidationError error);

// The decode error of a JSON value whose figures read well but one of them is negative.
inline JsonDecodeError reclaimRuleViolation(ReclaimEstimateValidationError error) {
  return JsonDecodeError::rule(rawValue(error), message(error));
}

}  // namespace quorrel
