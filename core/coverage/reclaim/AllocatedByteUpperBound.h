#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>

#include "core/coverage/reclaim/ReclaimEstimateValidationError.h"
#include "core/coverage/reclaim/ReclaimEvidence.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// The most that removing an item can free: the allocated bytes the scan indexed for it (clones and
// snapshots may keep some of them in use). Made only through make(), so it is never negative.
class AllocatedByteUpperBound {
 public:
  // negativeAllocatedBytes when `allocatedBytes` is below zero; 0 is a valid bound.
  static std::expected<AllocatedByteUpperBound, ReclaimEstimateValidationError> make(std::int64_t allocatedBytes,
                                                                                     ReclaimEvidence evidence);

  std::int64_t allocatedBytes() const noexcept { return allocatedBytes_; }
  const ReclaimEvidence& evidence() const noexcept { return evidence_; }

  // {"allocatedBytes": n, "evidence": {...}}. Decoding reads both keys, then refuses a negative
  // figure as a rule violation "negative_allocated_bytes".
  nlohmann::ordered_json toJson() const;
  static std::expected<AllocatedByteUpperBound, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const AllocatedByteUpperBound&, const AllocatedByteUpperBound&) = default;

 private:
  AllocatedByteUpperBound(std::int64_t allocatedBytes, ReclaimEvidence evidence)
      : allocatedBytes_(allocatedBytes), evidence_(evidence) {}

  std::int64_t allocatedBytes_;
  ReclaimEvidence evidence_;
};

}  // namespace quorrel
