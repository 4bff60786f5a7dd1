/*
 * Converts the watch figures to JSON and back through the same six keys, which have to stay in
 * step between the two methods.
 */
#include "core/volume/records/WatchPerformanceSnapshot.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::ordered_json WatchPerformanceSnapshot::toJson() const {
  // The ordered type keeps insertion order, so these assignments fix the order of the output;
  // plain nlohmann::json would sort the keys by name.
  nlohmann::ordered_json json;
  json["windowSeconds"] = windowSeconds;
  json["handlerWorkSeconds"] = handlerWorkSeconds;
  json["handlerUtilizationPercent"] = handlerUtilizationPercent;
  json["batchesReceived"] = batchesReceived;
  json["eventsReceived"] = eventsReceived;
  json["changedPathsApplied"] = changedPathsApplied;
  return json;
}

JsonResult<WatchPerformanceSnapshot> WatchPerformanceSnapshot::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  WatchPerformanceSnapshot snapshot{
      .windowSeconds = fields.required<double>("windowSeconds"),
      .handlerWorkSeconds = fields.required<double>("handlerWorkSeconds"),
      .handlerUtilizationPercent = fields.required<double>("handlerUtilizationPercent"),
      .batchesReceived = fields.required<std::int64_t>("batchesReceived"),
      .eventsReceived = fields.required<std::int64_t>("eventsReceived"),
      .changedPathsApplied = fields.required<std::int64_t>("changedPathsApplied"),
  };
  // One test covers all six reads; on failure the snapshot is dropped and the reader's error
  // returned.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return snapshot;
}

}  // namespace quorrel
