#include <gtest/gtest.h>

#include "core/volume/records/VolumeActorScanStatus.h"

namespace quorrel {
namespace {

using Trigger = WatchRecoveryTrigger;

VolumeActorScanStatus status(std::string scanState, std::optional<std::string> initialScanState,
                             std::vector<Trigger> recoveryTriggers = {}) {
  return VolumeActorScanStatus::make("/r", "live", std::move(scanState), std::move(initialScanState), "full_recovery",
                                     std::move(recoveryTriggers), {}, std::nullopt, 3, std::nullopt, std::nullopt);
}

TEST(VolumeActorScanStatus, TheScanStateStandsForAMissingInitialScanState) {
  EXPECT_EQ(status("complete", std::nullopt).initialScanState, "complete");
  EXPECT_EQ(status("scanning", "complete").initialScanState, "complete");
}

TEST(VolumeActorScanStatus, TriggerOrderCounts) {
  EXPECT_NE(status("scanning", std::nullopt, {Trigger::kernelDropped, Trigger::userDropped}),
            status("scanning", std::nullopt, {Trigger::userDropped, Trigger::kernelDropped}));
}

}  // namespace
}  // namespace quorrel
