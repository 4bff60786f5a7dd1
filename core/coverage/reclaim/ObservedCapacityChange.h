#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>

#include "core/coverage/reclaim/ReclaimEstimateValidationError.h"
#include "core/coverage/reclaim/ReclaimEvidence.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// The volume's available capacity sampled before and after an action: what the action really
// freed, as far as the file system shows it. Made only through make(), so neither figure is
// negative.
class ObservedCapacityChange {
 public:
  // negativeAvailableCapacity when either figure is below zero.
  static std::expected<ObservedCapacityChange, ReclaimEstimateValidationError> make(
      std::int64_t availableCapacityBeforeBytes, std::int64_t availableCapacityAfterBytes,
      ReclaimEvidence beforeEvidence, ReclaimEvidence afterEvidence);

  std::int64_t availableCapacityBeforeBytes() const noexcept { return before_; }
  std::int64_t availableCapacityAfterBytes() const noexcept { return after_; }
  const ReclaimEvidence& beforeEvidence() const noexcept { return beforeEvidence_; }
  const ReclaimEvidence& afterEvidence() const noexcept { return afterEvidence_; }

  // After minus before: positive when space was freed. Saturates at the 64-bit limits.
  std::int64_t availableCapacityDeltaBytes() const noexcept;

  // {"availableCapacityBeforeBytes", "availableCapacityAfterBytes", "beforeEvidence",
  // "afterEvidence"}. Decoding reads every key, then refuses a negative figure as a rule
  // violation "negative_available_capacity".
  nlohmann::ordered_json toJson() const;
  static std::expected<ObservedCapacityChange, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ObservedCapacityChange&, const ObservedCapacityChange&) = default;

 private:
  ObservedCapacityChange(std::int64_t before, std::int64_t after, ReclaimEvidence beforeEvidence,
                         ReclaimEvidence afterEvidence)
      : before_(before), after_(after), beforeEvidence_(beforeEvidence), afterEvidence_(afterEvidence) {}

  std::int64_t before_;
  std::int64_t after_;
  ReclaimEvidence beforeEvidence_;
  ReclaimEvidence afterEvidence_;
};

}  // namespace quorrel
