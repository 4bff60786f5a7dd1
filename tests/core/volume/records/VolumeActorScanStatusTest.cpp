/*
 * Checks how make() fills in a missing initial scan state, and that equality of the status record
 * depends on trigger order.
 */
#include <gtest/gtest.h>

#include "core/volume/records/VolumeActorScanStatus.h"

namespace quorrel {
namespace {

using Trigger = WatchRecoveryTrigger;

// Fixes the other arguments, so two results can differ only in what a test passes.
VolumeActorScanStatus status(VolumeScanState scanState, std::optional<VolumeScanState> initialScanState,
                             std::vector<Trigger> recoveryTriggers = {}) {
  return VolumeActorScanStatus::make("/r", VolumeTier::liveLocal, scanState, initialScanState, VolumeScanActivity::fullRecovery,
                                     std::move(recoveryTriggers), {}, std::nullopt, 3, std::nullopt, std::nullopt);
}

TEST(VolumeActorScanStatus, TheScanStateStandsForAMissingInitialScanState) {
  EXPECT_EQ(status(VolumeScanState::complete, std::nullopt).initialScanState, VolumeScanState::complete);
  EXPECT_EQ(status(VolumeScanState::scanning, VolumeScanState::complete).initialScanState, VolumeScanState::complete);
}

TEST(VolumeActorScanStatus, TriggerOrderCounts) {
  // Both lists hold the same two triggers, so a comparison that treated them as sets would fail
  // here.
  EXPECT_NE(status(VolumeScanState::scanning, std::nullopt, {Trigger::kernelDropped, Trigger::userDropped}),
            status(VolumeScanState::scanning, std::nullopt, {Trigger::userDropped, Trigger::kernelDropped}));
}

}  // namespace
}  // namespace quorrel
