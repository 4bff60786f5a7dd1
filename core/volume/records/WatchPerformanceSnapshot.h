#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// How busy a watched volume's event handler was over a recent window, for "watch performance".
struct WatchPerformanceSnapshot {
  double windowSeconds = 0;              // length of the window the figures cover
  double handlerWorkSeconds = 0;         // time spent handling the window's batches
  double handlerUtilizationPercent = 0;  // work as a share of the window, 0 to 100
  std::int64_t batchesReceived = 0;
  std::int64_t eventsReceived = 0;
  std::int64_t changedPathsApplied = 0;  // changed paths applied to the index from those batches

  // One object keyed by the field names, in field order.
  nlohmann::ordered_json toJson() const;
  // All six keys are required, in any order; a fractional count is wrongType.
  static JsonResult<WatchPerformanceSnapshot> fromJson(const nlohmann::json& json);

  friend bool operator==(const WatchPerformanceSnapshot&, const WatchPerformanceSnapshot&) = default;
};

}  // namespace quorrel
