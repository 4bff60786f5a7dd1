#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <variant>

#include "core/coverage/reclaim/AllocatedByteUpperBound.h"
#include "core/coverage/reclaim/ObservedCapacityChange.h"
#include "core/coverage/reclaim/ReclaimEstimateUnknownReason.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// What deleting or trashing an item frees, never stated as a fact: unknown with a reason, an upper
// bound from the scan, or the capacity change observed around the action.
struct ReclaimEstimate {
  struct Unknown {
    ReclaimEstimateUnknownReason reason;
    friend bool operator==(const Unknown&, const Unknown&) = default;
  };

  std::variant<Unknown, AllocatedByteUpperBound, ObservedCapacityChange> value;

  static ReclaimEstimate unknown(ReclaimEstimateUnknownReason reason) { return {Unknown{reason}}; }

  // One key, the case's name: {"unknown": {"reason": "capacity_not_observed"}},
  // {"allocatedUpperBound": {"_0": {...}}} or {"observedCapacityChange": {"_0": {...}}}. Decoding
  // ignores keys that name no case; none or several case keys is the rule violation
  // "invalid_number_of_keys" ("Invalid number of keys found, expected one.").
  nlohmann::ordered_json toJson() const;
  static std::expected<ReclaimEstimate, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ReclaimEstimate&, const ReclaimEstimate&) = default;
};

}  // namespace quorrel
