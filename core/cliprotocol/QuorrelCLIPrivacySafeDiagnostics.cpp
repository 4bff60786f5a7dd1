#include "core/cliprotocol/QuorrelCLIPrivacySafeDiagnostics.h"

#include <utility>

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {
namespace {

JsonResult<std::map<std::string, std::int64_t>> decodeStateCounts(const nlohmann::json& json) {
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

void QuorrelCLIPrivacySafeDiagnostics::countVolumes(std::span<const QuorrelCLIVolumeStatus> statuses) {
  lifecycleCounts.clear();
  watchStateCounts.clear();
  activeTargetDiagnostics.clear();
  watchedTargetCount = 0;
  for (const QuorrelCLIVolumeStatus& status : statuses) {
    if (status.lifecycleStatus) {
      ++lifecycleCounts[*status.lifecycleStatus];
    }
    if (status.watchState) {
      ++watchStateCounts[std::string(rawValue(*status.watchState))];
      watchedTargetCount += *status.watchState == QuorrelCLIWatchState::watching ? 1 : 0;
    }
    if (status.performanceDiagnostics) {
      QuorrelCLIPerformanceDiagnostics diagnostics = *status.performanceDiagnostics;
      // The message is free text for the viewer and may quote a path; its state says enough.
      if (diagnostics.visualization) {
        diagnostics.visualization->publicationMessage.reset();
      }
      activeTargetDiagnostics.push_back(std::move(diagnostics));
    }
  }
  activeScanCount = static_cast<std::int64_t>(activeTargetDiagnostics.size());
}

nlohmann::json QuorrelCLIPrivacySafeDiagnostics::toJson() const {
  nlohmann::json json;
  json["schemaVersion"] = schemaVersion;
  json["debugDiagnosticsEnabled"] = debugDiagnosticsEnabled;
  json["refreshRate"] = refreshRate;
  json["safeModeEnabled"] = safeModeEnabled;
  json["activeScanCount"] = activeScanCount;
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
  if (analytics) {
    json["analytics"] = analytics->toJson();
  }
  setIfPresent(json, "appVersion", appVersion);
  setIfPresent(json, "appBuild", appBuild);
  return json;
}

JsonResult<QuorrelCLIPrivacySafeDiagnostics> QuorrelCLIPrivacySafeDiagnostics::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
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
