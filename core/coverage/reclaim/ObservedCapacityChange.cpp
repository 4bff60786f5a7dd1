/*
 * Builds, measures and converts a before/after pair of capacity figures with their evidence. Both
 * ways in, a direct call and decoding, end in make(), which keeps the figures non-negative.
 */
#include "core/coverage/reclaim/ObservedCapacityChange.h"

#include <limits>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

std::expected<ObservedCapacityChange, ReclaimEstimateValidationError> ObservedCapacityChange::make(
    std::int64_t availableCapacityBeforeBytes, std::int64_t availableCapacityAfterBytes,
    ReclaimEvidence beforeEvidence, ReclaimEvidence afterEvidence) {
  if (availableCapacityBeforeBytes < 0 || availableCapacityAfterBytes < 0) {
    return std::unexpected(ReclaimEstimateValidationError::negativeAvailableCapacity);
  }
  return ObservedCapacityChange(availableCapacityBeforeBytes, availableCapacityAfterBytes, beforeEvidence,
                                afterEvidence);
}

std::int64_t ObservedCapacityChange::availableCapacityDeltaBytes() const noexcept {
  std::int64_t delta = 0;
  // The built-in reports overflow where a plain signed subtraction would be undefined. Before 250
  // and after 100 gives -150; before 100 and after 250 gives 150.
  if (__builtin_sub_overflow(after_, before_, &delta)) {
    return after_ > before_ ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return delta;
}

nlohmann::ordered_json ObservedCapacityChange::toJson() const {
  nlohmann::ordered_json json;
  json["availableCapacityBeforeBytes"] = before_;
  json["availableCapacityAfterBytes"] = after_;
  json["beforeEvidence"] = beforeEvidence_.toJson();
  json["afterEvidence"] = afterEvidence_.toJson();
  return json;
}

std::expected<ObservedCapacityChange, JsonDecodeError> ObservedCapacityChange::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const auto before = fields.required<std::int64_t>("availableCapacityBeforeBytes");
  const auto after = fields.required<std::int64_t>("availableCapacityAfterBytes");
  const auto beforeEvidence = fields.required<ReclaimEvidence>("beforeEvidence");
  const auto afterEvidence = fields.required<ReclaimEvidence>("afterEvidence");
  // Must come before make(): the figures may be judged only once all four reads have succeeded, so
  // a failed read is reported as itself and not as a broken rule.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  // Decoding takes the same check as direct construction: before -1 with after 500 is refused here
  // even though both numbers read well.
  auto change = make(before, after, beforeEvidence, afterEvidence);
  if (!change) {
    return std::unexpected(reclaimRuleViolation(change.error()));
  }
  return *change;
}

}  // namespace quorrel
