#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLICompletenessReport.h"
#include "core/cliprotocol/QuorrelCLIExactRootDeveloperDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIPerformanceDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIScanCoverage.h"
#include "core/cliprotocol/QuorrelCLIWatchContract.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/volume/records/WatchPerformanceSnapshot.h"
#include "core/coverage/ScanRootKind.h"
#include "core/coverage/records/ScanProgress.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// What the command-line protocol says about one scanned root, in the `volumes` and `scans` lists
// of a reply. Six fields are required; every other one is left out when absent.
struct QuorrelCLIVolumeStatus {
  std::string rootPath;  // exact bytes, through the file-name form
  std::optional<ScanRootKind> rootKind;
  std::string name;
  std::string fileSystemType;
  bool supportsLiveUpdates = false;
  bool isWatching = false;
  std::optional<QuorrelCLIWatchState> watchState;
  std::optional<QuorrelCLIWatchRiskCategory> watchRiskCategory;
  std::optional<std::string> watchDegradationContract;
  bool hasViewer = false;
  std::optional<std::string> scanState;
  std::optional<std::string> initialScanState;
  std::optional<std::string> scanActivity;
  std::optional<std::vector<std::string>> recoveryTriggers;      // raw trigger names
  std::optional<std::vector<std::string>> lastRecoveryTriggers;  // likewise
  std::optional<std::string> tier;
  std::optional<std::string> lifecycleStatus;
  std::optional<std::string> statusReason;
  std::optional<std::uint64_t> publishedVersion;
  std::optional<ScanProgress> progress;
  std::optional<QuorrelCLIScanCoverage> coverage;
  std::optional<QuorrelCLICompletenessReport> completeness;  // absent: completeness not known
  std::optional<WatchPerformanceSnapshot> watchPerformance;
  std::optional<QuorrelCLIPerformanceDiagnostics> performanceDiagnostics;
  std::optional<QuorrelCLIExactRootDeveloperDiagnostics> developerDiagnostics;

  // Copies what a volume actor reports: the scan states, activity, triggers as their raw names,
  // tier, published version, progress and the coverage bounded to 100 entries per list.
  void copyScanStatus(const VolumeActorScanStatus& status);
  // Copies only the published version and the coverage of that version.
  void copyPublication(const VolumeActorScanStatus& status);

  nlohmann::json toJson() const;
  // The completeness report inside decodes strictly: a report the app could not have produced
  // makes the whole status undecodable.
  static JsonResult<QuorrelCLIVolumeStatus> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIVolumeStatus&, const QuorrelCLIVolumeStatus&) = default;
};

}  // namespace quorrel
