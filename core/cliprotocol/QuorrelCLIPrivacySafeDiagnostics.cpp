/*
 * Carries the exported diagnostics through JSON, with state counts as objects keyed by state name
 * and per-target records as an array. toJson() writes these containers even when they are empty,
 * because fromJson() requires them. Only the analytics and the two app version members may be
 * missing.
 */
#include "core/cliprotocol/QuorrelCLIPrivacySafeDiagnostics.h"

#include <utility>

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {
namespace {

// Accepts any state name, so {"idle": 2, "busy": 1} gives two entries and {} gives an empty map.
// The first count that does not decode ends the read, and its error is extended with the state's
// name to show where it lies.
JsonResult<std::map<std::string, std::int64_t>> decodeStateCounts(const nlohmann::json& json) {
  // items() also walks arrays, with the indices as keys; without this check [3, 4] would be read
  // as states "0" and "1".
  if (!json.is_object()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::wrongType, {}, {}, {}});
  }
  std::map<std::string, std::int64_t> counts;
  for (const auto& [state, count] : json.items()) {
    auto decoded = decodeJsonInt64(count);
    if (!decoded) {
      return std::unexpected(decoded.error().inside(state));
    }
    counts.emplace(state, *decoded);
  }
  return counts;
}

}  // namespace

nlohmann::json QuorrelCLIPrivacySafeDiagnostics::toJson() const {
  nlohmann::json json;
  json["schemaVersion"] = schemaVersion;
  json["debugDiagnosticsEnabled"] = debugDiagnosticsEnabled;
  json["refreshRate"] = refreshRate;
  json["safeModeEnabled"] = safeModeEnabled;
  json["activeScanCount"] = activeScanCount;
  // Set before the loop so that the member exists with no states at all. The loop alone would then
  // write nothing, and the reader would miss a required member.
  json["lifecycleCounts"] = nlohmann::json::object();
  for (const auto& [state, count] : lifecycleCounts) {
    json["lifecycleCounts"][state] = count;
  }
  json["watchStateCounts"] = nlohmann::json::object();
  for (const auto& [state, count] : watchStateCounts) {
    json["watchStateCounts"][state] = count;
  }
  json["watchedTargetCount"] = watchedTargetCount;
  json["activeTargetDiagnostics"] = nlohmann::json::array();
  for (const QuorrelCLIPerformanceDiagnostics& diagnostics : activeTargetDiagnostics) {
    json["activeTargetDiagnostics"].push_back(diagnostics.toJson());
  }
  setRecordIfPresent(json, "analytics", analytics);
  setIfPresent(json, "appVersion", appVersion);
  setIfPresent(json, "appBuild", appBuild);
  return json;
}

JsonResult<QuorrelCLIPrivacySafeDiagnostics> QuorrelCLIPrivacySafeDiagnostics::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The empty maps from value_or() only let the initialiser finish after a failed read; the
  // failed() check below keeps them from being returned.
  QuorrelCLIPrivacySafeDiagnostics diagnostics{
      .schemaVersion = fields.required<std::int64_t>("schemaVersion"),
      .debugDiagnosticsEnabled = fields.required<bool>("debugDiagnosticsEnabled"),
      .refreshRate = fields.required<std::string>("refreshRate"),
      .safeModeEnabled = fields.required<bool>("safeModeEnabled"),
      .activeScanCount = fields.required<std::int64_t>("activeScanCount"),
      .lifecycleCounts = fields.requiredWith("lifecycleCounts", decodeStateCounts).value_or(std::map<std::string, std::int64_t>{}),
      .watchStateCounts = fields.requiredWith("watchStateCounts", decodeStateCounts).value_or(std::map<std::string, std::int64_t>{}),
      .watchedTargetCount = fields.required<std::int64_t>("watchedTargetCount"),
      .activeTargetDiagnostics = fields.required<std::vector<QuorrelCLIPerformanceDiagnostics>>("activeTargetDiagnostics"),
      .analytics = fields.optional<QuorrelCLIAnalyticsSnapshot>("analytics"),
      .appVersion = fields.optional<std::string>("appVersion"),
      .appBuild = fields.optional<std::string>("appBuild"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return diagnostics;
}

}  // namespace quorrel
