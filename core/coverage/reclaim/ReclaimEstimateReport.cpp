/*
 * Pairs two estimates and decodes them through one reader, so a failure in either half refuses the
 * whole report.
 */
#include "core/coverage/reclaim/ReclaimEstimateReport.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

const ReclaimEstimateReport& ReclaimEstimateReport::unavailable() {
  // Built once, on the first call, and shared by later callers; the reference stays valid until
  // static objects are destroyed at program exit.
  static const ReclaimEstimateReport report{
      ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::scanAllocationUnavailable),
      ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::capacityNotObserved)};
  return report;
}

nlohmann::ordered_json ReclaimEstimateReport::toJson() const {
  nlohmann::ordered_json json;
  json["beforeMutation"] = beforeMutation.toJson();
  json["afterMutation"] = afterMutation.toJson();
  return json;
}

std::expected<ReclaimEstimateReport, JsonDecodeError> ReclaimEstimateReport::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Braced initialisers run left to right, so beforeMutation is read first. The report is returned
  // only after failed() is checked.
  ReclaimEstimateReport report{fields.required<ReclaimEstimate>("beforeMutation"),
                               fields.required<ReclaimEstimate>("afterMutation")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return report;
}

}  // namespace quorrel
