#pragma once

#include <expected>
#include <nlohmann/json.hpp>

#include "core/coverage/reclaim/ReclaimEstimate.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// The estimate held before a file action beside the one made after it.
struct ReclaimEstimateReport {
  ReclaimEstimate beforeMutation;
  ReclaimEstimate afterMutation;

  // Unknown before (no scan allocation) and unknown after (capacity not observed).
  static const ReclaimEstimateReport& unavailable();

  // {"beforeMutation": {...}, "afterMutation": {...}}
  nlohmann::ordered_json toJson() const;
  static std::expected<ReclaimEstimateReport, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ReclaimEstimateReport&, const ReclaimEstimateReport&) = default;
};

}  // namespace quorrel
