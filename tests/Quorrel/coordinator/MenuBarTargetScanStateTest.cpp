/*
 * Checks the small value that describes a target's scan in the menu bar: when it counts as an
 * initial scan, how it compares, and how it is derived from a viewer that has no actor handle. In
 * that derivation a recovery outranks the scan phase, and a finished scan reads as snapshot or
 * watching depending on the tier.
 */
#include "Quorrel/coordinator/MenuBarTargetScanState.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

ScanProgress progressOf(std::int64_t filesSeen) {
  // Everything but the file count is fixed, so two results differ only when their counts do.
  return ScanProgress::make("/data/x", filesSeen, std::nullopt, 0, 0, std::nullopt, std::nullopt, 0, 0, 0, 1.0);
}

TEST(MenuBarTargetScanStateTest, OnlyAnInitialScanInProgressCanBeAborted) {
  using Status = VolumeActorHandleStatus;
  EXPECT_TRUE((MenuBarTargetScanState{Status::scanning, std::nullopt, VolumeScanActivity::initial}.isInitialScan()));
  EXPECT_FALSE((MenuBarTargetScanState{Status::scanning, std::nullopt, VolumeScanActivity::fullRecovery}.isInitialScan()));
  // An unknown activity isn't taken for an initial scan, even while the status is scanning.
  EXPECT_FALSE((MenuBarTargetScanState{Status::scanning, std::nullopt, std::nullopt}.isInitialScan()));
  // The activity alone isn't enough either: a leftover `initial` doesn't count once the status has
  // moved on.
  EXPECT_FALSE((MenuBarTargetScanState{Status::watching, std::nullopt, VolumeScanActivity::initial}.isInitialScan()));
}

TEST(MenuBarTargetScanStateTest, AnAbsentProgressDiffersFromAPresentOne) {
  using Status = VolumeActorHandleStatus;
  const MenuBarTargetScanState without{Status::scanning, std::nullopt, VolumeScanActivity::initial};
  const MenuBarTargetScanState with{Status::scanning, progressOf(5), VolumeScanActivity::initial};
  EXPECT_NE(without, with);
  EXPECT_EQ(with, (MenuBarTargetScanState{Status::scanning, progressOf(5), VolumeScanActivity::initial}));
  EXPECT_NE(with, (MenuBarTargetScanState{Status::scanning, progressOf(6), VolumeScanActivity::initial}));
}

TEST(MenuBarTargetScanStateTest, AViewerWithoutAHandleSaysWhatItsModelShows) {
  using Status = VolumeActorHandleStatus;
  // The counts differ, 10 for the scan and 3 for the recovery, so a row fails if the wrong
  // progress is picked.
  const ScanProgress scan = progressOf(10);
  const ScanProgress recovery = progressOf(3);
  using ViewerRecoveryActivity = CoordinatedViewerScanState::Recovery;
  using ViewerScanState = CoordinatedViewerScanState::Phase;
  // In the first row the scan is complete but a full recovery runs, so the result is scanning with
  // count 3. In the second both run, and the recovery's progress still wins. The last two rows
  // differ only in isSnapshotTier.
  const struct {
    std::optional<ViewerRecoveryActivity> recoveryActivity;
    ViewerScanState scanState;
    bool isSnapshotTier;
    MenuBarTargetScanState expected;
  } cases[] = {
      {ViewerRecoveryActivity::full, ViewerScanState::complete, false, {Status::scanning, recovery, VolumeScanActivity::fullRecovery}},
      {ViewerRecoveryActivity::targeted, ViewerScanState::scanning, false,
       {Status::scanning, recovery, VolumeScanActivity::targetedRecovery}},
      {std::nullopt, ViewerScanState::scanning, false, {Status::scanning, scan, VolumeScanActivity::initial}},
      {std::nullopt, ViewerScanState::aborted, false, {Status::aborted, std::nullopt, std::nullopt}},
      {std::nullopt, ViewerScanState::complete, true, {Status::snapshot, std::nullopt, std::nullopt}},
      {std::nullopt, ViewerScanState::complete, false, {Status::watching, std::nullopt, std::nullopt}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(MenuBarTargetScanState::fromViewer(testCase.recoveryActivity, recovery, testCase.scanState, scan,
                                                 testCase.isSnapshotTier),
              testCase.expected)
        << rawValue(testCase.expected.status);
  }
}

}  // namespace
}  // namespace quorrel
