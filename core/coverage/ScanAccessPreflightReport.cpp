/*
 * Supplies a shared empty report and the JSON form of a preflight report, in which each
 * observation writes itself through its own toJson.
 */
#include "core/coverage/ScanAccessPreflightReport.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

const ScanAccessPreflightReport& ScanAccessPreflightReport::empty() {
  // Built once on the first call, even with concurrent callers, and kept until static objects are
  // destroyed at exit, so callers may hold the reference.
  static const ScanAccessPreflightReport report;
  return report;
}

nlohmann::json ScanAccessPreflightReport::toJson() const {
  // Starting from an explicit array makes a report without observations write [] instead of null.
  nlohmann::json list = nlohmann::json::array();
  for (const ScanAccessCheckObservation& observation : observations) {
    list.push_back(observation.toJson());
  }
  nlohmann::json json{{"observations", std::move(list)}};
  if (requiresRetryBeforeRecursiveScan) {
    json["requiresRetryBeforeRecursiveScan"] = true;
  }
  return json;
}

std::expected<ScanAccessPreflightReport, JsonDecodeError> ScanAccessPreflightReport::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanAccessPreflightReport report{fields.orDefault("observations", std::vector<ScanAccessCheckObservation>{}),
                                   fields.orDefault("requiresRetryBeforeRecursiveScan", false)};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return report;
}

}  // namespace quorrel
