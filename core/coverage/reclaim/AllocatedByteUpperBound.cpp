/*
 * Makes, encodes and decodes an upper bound on freed bytes, with make as the one place that
 * refuses a negative figure.
 */
#include "core/coverage/reclaim/AllocatedByteUpperBound.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

std::expected<AllocatedByteUpperBound, ReclaimEstimateValidationError> AllocatedByteUpperBound::make(
    std::int64_t allocatedBytes, ReclaimEvidence evidence) {
  if (allocatedBytes < 0) {
    return std::unexpected(ReclaimEstimateValidationError::negativeAllocatedBytes);
  }
  return AllocatedByteUpperBound(allocatedBytes, evidence);
}

nlohmann::ordered_json AllocatedByteUpperBound::toJson() const {
  nlohmann::ordered_json json;
  json["allocatedBytes"] = allocatedBytes_;
  json["evidence"] = evidence_.toJson();
  return json;
}

std::expected<AllocatedByteUpperBound, JsonDecodeError> AllocatedByteUpperBound::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const auto allocatedBytes = fields.required<std::int64_t>("allocatedBytes");
  const auto evidence = fields.required<ReclaimEvidence>("evidence");
  // Checked before make, so a figure that could not be read is reported as a decoding error and
  // not judged by the rule.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  // Decoding goes through make to keep the class's invariant: 0 is accepted, while -1 is turned
  // into a decoding error.
  auto bound = make(allocatedBytes, evidence);
  if (!bound) {
    return std::unexpected(reclaimRuleViolation(bound.error()));
  }
  return *bound;
}

}  // namespace quorrel
