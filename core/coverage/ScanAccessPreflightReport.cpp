#include "core/coverage/ScanAccessPreflightReport.h"

#include "platform/json/JsonReader.h"

namespace quorrel {

const ScanAccessPreflightReport& ScanAccessPreflightReport::empty() {
  static const ScanAccessPreflightReport report;
  return report;
}

nlohmann::json ScanAccessPreflightReport::toJson() const {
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
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto observations = object->orDefault(
      "observations",
      [](const nlohmann::json& array) { return decodeJsonArray(array, ScanAccessCheckObservation::fromJson); },
      std::vector<ScanAccessCheckObservation>{});
  if (!observations) {
    return std::unexpected(observations.error());
  }
  auto requiresRetry = object->orDefault("requiresRetryBeforeRecursiveScan", decodeJsonBool, false);
  if (!requiresRetry) {
    return std::unexpected(requiresRetry.error());
  }
  return ScanAccessPreflightReport{std::move(*observations), *requiresRetry};
}

}  // namespace quorrel
