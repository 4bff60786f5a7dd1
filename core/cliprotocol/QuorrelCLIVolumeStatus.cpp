/*
 * Fills a root's status from what its volume actor reports and moves the status to and from JSON.
 * The copy methods turn enums into their raw names and overwrite only the fields they cover, so
 * path, name, Watch and viewer fields have to be set separately. copyScanStatus ends by calling
 * copyPublication, which can also be used alone to refresh just the published result. toJson and
 * fromJson then carry the whole record, leaving out optional fields that are empty.
 */
#include "core/cliprotocol/QuorrelCLIVolumeStatus.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {
namespace {

// Keeps the order and any duplicates of the triggers. An empty input gives an empty list, not an
// absent one.
std::vector<std::string> triggerNames(const std::vector<WatchRecoveryTrigger>& triggers) {
  std::vector<std::string> names;
  names.reserve(triggers.size());
  for (WatchRecoveryTrigger trigger : triggers) {
    names.emplace_back(rawValue(trigger));
  }
  return names;
}

}  // namespace

// Overwrites earlier values, so a status can be filled again from a newer report.
void QuorrelCLIVolumeStatus::copyScanStatus(const VolumeActorScanStatus& status) {
  scanState = std::string(rawValue(status.scanState));
  initialScanState = std::string(rawValue(status.initialScanState));
  // When no activity is reported the field is cleared, so a name from an earlier copy cannot
  // linger.
  scanActivity = status.scanActivity ? std::optional(std::string(rawValue(*status.scanActivity))) : std::nullopt;
  // After this copy the list is present even with no triggers, and toJson writes an empty array. A
  // status that was never filled from an actor has no such key at all.
  recoveryTriggers = triggerNames(status.recoveryTriggers);
  lastRecoveryTriggers = triggerNames(status.lastRecoveryTriggers);
  tier = std::string(rawValue(status.tier));
  progress = status.progress;
  copyPublication(status);
}

// Version and coverage are taken from the same report so that they stay a pair. If the report has
// no coverage, the old one is cleared and not shown beside the new version. Scan states and
// progress stay as they were.
void QuorrelCLIVolumeStatus::copyPublication(const VolumeActorScanStatus& status) {
  publishedVersion = status.publishedVersion;
  coverage = status.coverage ? std::optional(QuorrelCLIScanCoverage::from(*status.coverage)) : std::nullopt;
}

nlohmann::json QuorrelCLIVolumeStatus::toJson() const {
  nlohmann::json json;
  // A path may hold bytes that are not valid UTF-8, which nlohmann/json refuses to serialise as a
  // plain string by default, so it goes through the file-name form. fromJson must read it back
  // with fileName for the same reason.
  writeFileName(json, "rootPath", rootPath);
  setRawValueIfPresent(json, "rootKind", rootKind);
  json["name"] = name;
  json["fileSystemType"] = fileSystemType;
  json["supportsLiveUpdates"] = supportsLiveUpdates;
  json["isWatching"] = isWatching;
  setRawValueIfPresent(json, "watchState", watchState);
  setRawValueIfPresent(json, "watchRiskCategory", watchRiskCategory);
  setIfPresent(json, "watchDegradationContract", watchDegradationContract);
  json["hasViewer"] = hasViewer;
  // The scan states, activity and tier are already text here, so they use the plain helper, unlike
  // the Watch enums above. fromJson likewise reads them as strings and does not match them against
  // the scan enums.
  setIfPresent(json, "scanState", scanState);
  setIfPresent(json, "initialScanState", initialScanState);
  setIfPresent(json, "scanActivity", scanActivity);
  setIfPresent(json, "recoveryTriggers", recoveryTriggers);
  setIfPresent(json, "lastRecoveryTriggers", lastRecoveryTriggers);
  setIfPresent(json, "tier", tier);
  setIfPresent(json, "lifecycleStatus", lifecycleStatus);
  setIfPresent(json, "statusReason", statusReason);
  setIfPresent(json, "publishedVersion", publishedVersion);
  setRecordIfPresent(json, "progress", progress);
  setRecordIfPresent(json, "coverage", coverage);
  setRecordIfPresent(json, "completeness", completeness);
  setRecordIfPresent(json, "watchPerformance", watchPerformance);
  setRecordIfPresent(json, "performanceDiagnostics", performanceDiagnostics);
  setRecordIfPresent(json, "developerDiagnostics", developerDiagnostics);
  return json;
}

JsonResult<QuorrelCLIVolumeStatus> QuorrelCLIVolumeStatus::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIVolumeStatus status{
      .rootPath = fields.fileName("rootPath"),
      .rootKind = fields.optional<ScanRootKind>("rootKind"),
      .name = fields.required<std::string>("name"),
      .fileSystemType = fields.required<std::string>("fileSystemType"),
      .supportsLiveUpdates = fields.required<bool>("supportsLiveUpdates"),
      .isWatching = fields.required<bool>("isWatching"),
      .watchState = fields.optional<QuorrelCLIWatchState>("watchState"),
      .watchRiskCategory = fields.optional<QuorrelCLIWatchRiskCategory>("watchRiskCategory"),
      .watchDegradationContract = fields.optional<std::string>("watchDegradationContract"),
      .hasViewer = fields.required<bool>("hasViewer"),
      .scanState = fields.optional<std::string>("scanState"),
      .initialScanState = fields.optional<std::string>("initialScanState"),
      .scanActivity = fields.optional<std::string>("scanActivity"),
      .recoveryTriggers = fields.optional<std::vector<std::string>>("recoveryTriggers"),
      .lastRecoveryTriggers = fields.optional<std::vector<std::string>>("lastRecoveryTriggers"),
      .tier = fields.optional<std::string>("tier"),
      .lifecycleStatus = fields.optional<std::string>("lifecycleStatus"),
      .statusReason = fields.optional<std::string>("statusReason"),
      .publishedVersion = fields.optional<std::uint64_t>("publishedVersion"),
      .progress = fields.optional<ScanProgress>("progress"),
      .coverage = fields.optional<QuorrelCLIScanCoverage>("coverage"),
      .completeness = fields.optional<QuorrelCLICompletenessReport>("completeness"),
      .watchPerformance = fields.optional<WatchPerformanceSnapshot>("watchPerformance"),
      .performanceDiagnostics = fields.optional<QuorrelCLIPerformanceDiagnostics>("performanceDiagnostics"),
      .developerDiagnostics = fields.optional<QuorrelCLIExactRootDeveloperDiagnostics>("developerDiagnostics"),
  };
  // Failures in nested records count as well, so one bad optional report rejects the whole status
  // and not just its own field.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return status;
}

}  // namespace quorrel
