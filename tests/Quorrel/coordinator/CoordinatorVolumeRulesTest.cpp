/*
 * Pins down the rules that turn volume facts and scan status into decisions: how analytics counts
 * a volume, why an abort is refused, and what keeps duplicate analysis from starting. Inputs come
 * from sourceAt and statusOf, and the rules are called directly, with no coordinator or queue.
 * Codes and user-facing texts are compared word for word, so a change of wording in the rules has
 * to be repeated here.
 */
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

// `isLocal` stays true unless a case says otherwise, even for a network type such as `smbfs`. That
// lets a case show that the type alone is enough to decide.
VolumeInfo sourceAt(std::string root, ScanRootKind kind, std::string type = "ext4", bool isLocal = true) {
  return VolumeInfo::make(std::move(root), kind, std::nullopt, "name", isLocal, false, false, true, std::move(type),
                          std::nullopt);
}

// The root path and tier are the same for every status; cases differ only in the three scan
// fields.
VolumeActorScanStatus statusOf(VolumeScanState scanState, VolumeScanState initialScanState,
                               std::optional<VolumeScanActivity> scanActivity) {
  VolumeActorScanStatus status;
  status.rootPath = "/Volumes/Data";
  status.tier = VolumeTier::liveLocal;
  status.scanState = scanState;
  status.initialScanState = initialScanState;
  status.scanActivity = scanActivity;
  return status;
}

TEST(CoordinatorVolumeRulesTest, ScanTargetIsTheFolderTheRootVolumeOrAnyOtherVolume) {
  using Target = AnalyticsEvent::ScanTarget;
  // The kind is decisive before the path: `/` chosen as a directory is still a selected folder.
  EXPECT_EQ(analyticsScanTarget(sourceAt("/home/ada", ScanRootKind::directory)), Target::selectedFolder);
  EXPECT_EQ(analyticsScanTarget(sourceAt("/", ScanRootKind::directory)), Target::selectedFolder);
  EXPECT_EQ(analyticsScanTarget(sourceAt("/", ScanRootKind::volume)), Target::rootVolume);
  // For a volume, repeated slashes mean the same as `/`, so `///` is the root volume too.
  EXPECT_EQ(analyticsScanTarget(sourceAt("///", ScanRootKind::volume)), Target::rootVolume);
  EXPECT_EQ(analyticsScanTarget(sourceAt("/home", ScanRootKind::volume)), Target::externalVolume)
      << "an internal disk not mounted at / counts as external";
  // Target and family are independent answers: this folder is a selected folder by its kind and
  // network by its file system.
  const VolumeInfo shareFolder = sourceAt("/mnt/share/photos", ScanRootKind::directory, "cifs", false);
  EXPECT_EQ(analyticsScanTarget(shareFolder), Target::selectedFolder);
  EXPECT_EQ(analyticsFileSystemFamily(shareFolder), AnalyticsEvent::FileSystemFamily::network);
  const VolumeInfo root = sourceAt("/", ScanRootKind::volume, "ext4");
  EXPECT_EQ(analyticsScanTarget(root), Target::rootVolume);
  EXPECT_EQ(analyticsFileSystemFamily(root), AnalyticsEvent::FileSystemFamily::other);
}

TEST(CoordinatorVolumeRulesTest, FileSystemFamilyIsNetworkForEveryVolumeThatCannotBeWatchedLive) {
  using Family = AnalyticsEvent::FileSystemFamily;
  // Names match without regard to case, and `HFS+` and `hfsplus` are one family. Network can
  // follow from either fact: `smbfs` is network although marked local, and `apfs` is network once
  // it is not local. An empty type on a local volume falls to other.
  const struct {
    const char* type;
    bool isLocal;
    Family family;
  } cases[] = {
      {"apfs", true, Family::apfs},   {"APFS", true, Family::apfs},     {"hfs", true, Family::hfs},
      {"HFS+", true, Family::hfs},    {"hfsplus", true, Family::hfs},   {"ext4", true, Family::other},
      {"", true, Family::other},      {"smbfs", true, Family::network}, {"nfs4", true, Family::network},
      {"apfs", false, Family::network}, {"fuse.sshfs", true, Family::network}, {"cifs", true, Family::network},
      {"xfs", true, Family::other},   {"btrfs", true, Family::other},
  };
  for (const auto& testCase : cases) {
    const VolumeInfo volume = sourceAt("/mnt/x", ScanRootKind::volume, testCase.type, testCase.isLocal);
    EXPECT_EQ(analyticsFileSystemFamily(volume), testCase.family) << testCase.type << " local " << testCase.isLocal;
    // Holds for every row in both directions, so a type added to the network family must also lose
    // live updates, and the reverse.
    EXPECT_EQ(analyticsFileSystemFamily(volume) == Family::network, !volume.supportsLiveUpdates())
        << "watch.start refuses exactly what analytics counts as network";
  }
}

TEST(CoordinatorVolumeRulesTest, AnAbortWithNothingToAbortNamesARunningRecovery) {
  // The initial scan is complete while scanning goes on, so what runs is a recovery and there is
  // no initial scan to abort. `/Volumes/Data//` is trimmed for the root, but the last argument
  // `/Volumes/Data/` is passed on unchanged.
  for (const VolumeScanActivity recovery : {VolumeScanActivity::fullRecovery, VolumeScanActivity::targetedRecovery}) {
    EXPECT_EQ(scanAbortRefusal(statusOf(VolumeScanState::scanning, VolumeScanState::complete, recovery), "/Volumes/Data//", "/Volumes/Data/"),
              CLIVolumeActionRejection::scanRecoveryActive("/Volumes/Data", "/Volumes/Data/"));
  }
  // The suggested command repeats the last argument as given, `/a/`, while the candidate root is
  // trimmed to `/a`. Both come from the arguments, not from the status, whose root is
  // /Volumes/Data.
  const auto refusal = scanAbortRefusal(statusOf(VolumeScanState::scanning, VolumeScanState::complete, VolumeScanActivity::targetedRecovery), "/a/", "/a/");
  EXPECT_EQ(refusal.remediation, "Use `quorrel watch stop /a/` to stop Watch and cancel its recovery work.");
  EXPECT_EQ(refusal.candidateRootPath, "/a");
  // Without a recovery the refusal is the general one. Even an `initial` activity gets it here,
  // since the initial scan is already complete.
  for (const std::optional<VolumeScanActivity> activity :
       {std::optional<VolumeScanActivity>(), std::optional(VolumeScanActivity::initial),
        std::optional(VolumeScanActivity::accessCheck)}) {
    const auto other = scanAbortRefusal(statusOf(VolumeScanState::idle, VolumeScanState::complete, activity), "/a", "/a");
    EXPECT_EQ(other.code, "scan_unavailable") << (activity ? rawValue(*activity) : "none");
    EXPECT_EQ(other.message, "No abortable initial scan exists for that exact volume root.");
    // There is nothing for the user to stop in these cases, so no command is suggested.
    EXPECT_EQ(other.remediation, std::nullopt);
  }
}

TEST(CoordinatorVolumeRulesTest, DuplicateAnalysisWaitsForAnIdleCompleteScan) {
  // The two refusals tell the user different things: wait for running work to end, or complete a
  // scan first.
  const DuplicateAnalysisReadinessIssue active{"duplicate_scan_active",
                                               "Duplicate analysis waits until filesystem scanning is idle.",
                                               "Wait for the active scan or recovery pass to finish, then retry."};
  const DuplicateAnalysisReadinessIssue incomplete{"duplicate_scan_incomplete",
                                                   "Duplicate analysis requires a completed scan snapshot.",
                                                   "Complete a scan for this exact root, then retry."};
  // An activity blocks the analysis even when the scan state is idle or complete, as the first two
  // rows show, and scanning blocks it without one. With neither, the initial scan decides: aborted
  // or idle is incomplete, and complete gives no issue.
  const struct {
    VolumeScanState scanState;
    VolumeScanState initialScanState;
    std::optional<VolumeScanActivity> activity;
    std::optional<DuplicateAnalysisReadinessIssue> issue;
  } cases[] = {
      {VolumeScanState::idle, VolumeScanState::complete, VolumeScanActivity::accessCheck, active},   {VolumeScanState::complete, VolumeScanState::complete, VolumeScanActivity::fullRecovery, active},
      {VolumeScanState::scanning, VolumeScanState::complete, std::nullopt, active}, {VolumeScanState::complete, VolumeScanState::complete, std::nullopt, std::nullopt},
      {VolumeScanState::idle, VolumeScanState::aborted, std::nullopt, incomplete},  {VolumeScanState::idle, VolumeScanState::idle, std::nullopt, incomplete},
  };
  for (const auto& testCase : cases) {
    // An empty optional means that the analysis may start.
    EXPECT_EQ(duplicateAnalysisReadinessIssue(statusOf(testCase.scanState, testCase.initialScanState, testCase.activity)),
              testCase.issue)
        << rawValue(testCase.scanState) << " " << rawValue(testCase.initialScanState) << " "
        << (testCase.activity ? rawValue(*testCase.activity) : "none");
  }
}

}  // namespace
}  // namespace quorrel
