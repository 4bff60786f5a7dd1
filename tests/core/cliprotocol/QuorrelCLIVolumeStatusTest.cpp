/*
 * Checks how a volume status travels as JSON. One builder gives a status with little more than the
 * required fields, a second extends it with the optional parts, and both go out through toJson,
 * become text, are parsed again and must decode to an equal value. The full status also serves as
 * the base for single edits that the decoder has to refuse. The last test pins the contract
 * constants that clients of the status rely on.
 */
#include <gtest/gtest.h>

#include "core/cliprotocol/QuorrelCLIVolumeStatus.h"
#include "core/coverage/CompletenessAssessmentSet.h"
#include "platform/json/JsonText.h"
#include "tests/core/coverage/CompletenessTestSupport.h"
#include "tests/core/cliprotocol/JsonEditRefusals.h"

namespace quorrel {
namespace {

// Goes through text and back, so the tests see what a reader of the output sees and not the
// in-memory object. The parse result is dereferenced unchecked, so the input must serialise to
// valid JSON. The result is a plain nlohmann::json, which keeps object keys in alphabetical order.
nlohmann::json statusWire(const nlohmann::json& json) { return *parseJson(jsonText(json)); }

QuorrelCLIVolumeStatus bareStatus() {
  QuorrelCLIVolumeStatus status;
  // The byte FF cannot occur in UTF-8, so this path cannot survive as a JSON string alone and
  // forces the Base64 key to appear.
  status.rootPath = "/media/ana/Backup \xFF";
  status.name = "Backup";
  status.fileSystemType = "ext4";
  status.supportsLiveUpdates = true;
  return status;
}

QuorrelCLIVolumeStatus fullStatus() {
  auto status = bareStatus();
  status.rootKind = ScanRootKind::volume;
  status.isWatching = true;
  status.watchState = QuorrelCLIWatchState::degraded;
  status.watchRiskCategory = QuorrelCLIWatchRiskCategory::wholeVolume;
  status.watchDegradationContract = std::string(QuorrelCLIWatchContract::degradationContract);
  status.hasViewer = true;
  ScanCoverageSnapshot::Fields coverage;
  coverage.outcome = ScanCoverageOutcome::complete;
  // The two scan states differ on purpose here: with scanning and complete, the later check that
  // initialScanState is "complete" fails if they are swapped.
  status.copyScanStatus(VolumeActorScanStatus::make(
      status.rootPath, VolumeTier::liveLocal, VolumeScanState::scanning, VolumeScanState::complete, VolumeScanActivity::fullRecovery,
      {WatchRecoveryTrigger::kernelDropped, WatchRecoveryTrigger::watchEnabledReconciliation}, {}, "events lost", 5,
      ScanProgress::make("/media/ana/x", 1, {}, 0, 0, {}, {}, 0, 0, 10, 0.5), ScanCoverageSnapshot(coverage)));
  // Assigned after copyScanStatus, so these texts stand whatever the copy wrote.
  status.lifecycleStatus = "watching";
  status.statusReason = "Recovering after lost events.";
  auto set = CompletenessAssessmentSet::make(
      testing::binding(), {testing::assessment(CompletenessSubject::treePathEnumeration, CompletenessState::complete, {})});
  status.completeness = QuorrelCLICompletenessReport::from(*set);
  // All six numbers differ, so a round trip that mixes up two fields cannot pass.
  status.watchPerformance = WatchPerformanceSnapshot{60, 1.5, 2.5, 4, 40, 12};
  status.performanceDiagnostics = QuorrelCLIPerformanceDiagnostics{VolumePipelineDiagnostics::empty(), std::nullopt};
  QuorrelCLIExactRootDeveloperDiagnostics developer;
  developer.exactRootPath = status.rootPath;
  status.developerDiagnostics = developer;
  return status;
}

TEST(QuorrelCLIVolumeStatus, WritesOnlyTheSixRequiredKeysWhenNothingElseIsKnown) {
  const auto json = statusWire(bareStatus().toJson());
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    // Collected in the map's alphabetical order, which is why the expected list is alphabetical
    // too.
    keys.push_back(key);
  }
  // The root path is not UTF-8, so its exact bytes travel beside it.
  EXPECT_EQ(keys, (std::vector<std::string>{"fileSystemType", "hasViewer", "isWatching", "name", "rootPath",
                                            "rootPathBase64", "supportsLiveUpdates"}));
  EXPECT_EQ(QuorrelCLIVolumeStatus::fromJson(json), bareStatus());
}

TEST(QuorrelCLIVolumeStatus, RoundTripsEveryFieldAndCopiesTheActorsScanStatus) {
  const auto status = fullStatus();
  EXPECT_EQ(status.initialScanState, "complete");
  // The wire names are not the enumerator names: kernelDropped becomes "fsevent_kernel_dropped".
  EXPECT_EQ(status.recoveryTriggers, (std::vector<std::string>{"fsevent_kernel_dropped", "watch_enabled_reconciliation"}));
  EXPECT_EQ(status.coverage->outcome, ScanCoverageOutcome::complete);
  const auto json = statusWire(status.toJson());
  EXPECT_EQ(json["watchRiskCategory"], "whole_volume");
  EXPECT_EQ(json["watchState"], "degraded");
  EXPECT_EQ(QuorrelCLIVolumeStatus::fromJson(json), status);
}

TEST(QuorrelCLIVolumeStatus, ABadFieldAnywhereMakesTheWholeStatusUndecodable) {
  const auto json = statusWire(fullStatus().toJson());
  // Each row holds a JSON pointer, the value for that place and the expected code. The nested
  // pointers need the full status, since a bare one has no completeness, coverage or
  // watchPerformance. "wholeVolume" is refused because the wire spelling is "whole_volume", and
  // 1.5 is a wrong type for a count, not a value to round.
  const testing::JsonEditRefusal cases[] = {
      {"/hasViewer", nullptr, JsonDecodeErrorCode::missingKey},
      {"/fileSystemType", nullptr, JsonDecodeErrorCode::missingKey},
      {"/watchRiskCategory", "wholeVolume", JsonDecodeErrorCode::unknownRawValue},
      {"/watchState", "paused", JsonDecodeErrorCode::unknownRawValue},
      {"/rootKind", "folder", JsonDecodeErrorCode::unknownRawValue},
      {"/publishedVersion", -3, JsonDecodeErrorCode::valueOutOfRange},
      {"/completeness/assessments/0/rootIdentity", "path:/media/ana", JsonDecodeErrorCode::ruleViolation},
      {"/completeness/schemaVersion", 2, JsonDecodeErrorCode::ruleViolation},
      {"/watchPerformance/eventsReceived", 1.5, JsonDecodeErrorCode::wrongType},
      {"/coverage/metadataCoverage", nullptr, JsonDecodeErrorCode::missingKey},
  };
  testing::expectEachEditRefused(json, cases, [](const nlohmann::json& changed) { return QuorrelCLIVolumeStatus::fromJson(changed); });
}

TEST(QuorrelCLIVolumeStatus, TheWatchAndReadOnlyContractsAreFixed) {
  // Pins the length and not the wording, so an edit that keeps 252 characters passes here.
  EXPECT_EQ(QuorrelCLIWatchContract::degradationContract.size(), 252u);
  EXPECT_EQ(QuorrelCLISafeModeContract::rejectionCode, "safe_mode_enabled");
  EXPECT_EQ(QuorrelCLISafeModeContract::operations.size(), 5u);
  EXPECT_EQ(QuorrelCLISafeModeContract::operations.back(), "restore-from-trash");
}

}  // namespace
}  // namespace quorrel
