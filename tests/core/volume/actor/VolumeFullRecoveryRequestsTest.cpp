/*
 * Drives a bare VolumeFullRecoveryRequests by hand, with no recovery behind it. The first test
 * follows triggers from pending to running to last, as requests are made, taken and ended. The
 * second follows the count of scheduled scans and the changes buffered while a scan runs.
 */
#include "core/volume/actor/VolumeFullRecoveryRequests.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorrel {
namespace {

using Trigger = WatchRecoveryTrigger;

TEST(VolumeFullRecoveryRequestsTest, ARecoveryTakesTheRequestAndARequestMadeWhileItRunsOvertakesIt) {
  VolumeFullRecoveryRequests recoveries;
  EXPECT_TRUE(recoveries.request(Trigger::userDropped));
  EXPECT_TRUE(recoveries.request(Trigger::kernelDropped));
  // A trigger that is already pending adds nothing, so the four calls leave two entries in the
  // list below.
  EXPECT_FALSE(recoveries.request(Trigger::userDropped)) << "asked once";
  EXPECT_FALSE(recoveries.request(std::nullopt));
  // Nothing has taken the request yet, and runningTriggers already answers with the pending
  // triggers.
  EXPECT_EQ(recoveries.runningTriggers(), (std::vector<Trigger>{Trigger::kernelDropped, Trigger::userDropped}))
      << "sorted by their names";

  recoveries.takeRequest();
  EXPECT_FALSE(recoveries.isRequested());
  EXPECT_TRUE(recoveries.pendingTriggers().empty());
  EXPECT_EQ(recoveries.runningTriggers().size(), 2U) << "what the running one was asked by";
  EXPECT_FALSE(recoveries.endRequest()) << "nothing asked meanwhile";
  EXPECT_EQ(recoveries.lastTriggers(), (std::vector<Trigger>{Trigger::kernelDropped, Trigger::userDropped}));
  EXPECT_TRUE(recoveries.runningTriggers().empty());

  recoveries.request(Trigger::watchEnabledReconciliation);
  recoveries.takeRequest();
  // Coming between takeRequest and endRequest is what makes endRequest answer true. Ending also
  // clears this newer request, and lastTriggers then names both.
  recoveries.request(Trigger::recoveryReplayOverflow);
  EXPECT_TRUE(recoveries.endRequest()) << "overtaken";
  EXPECT_FALSE(recoveries.isRequested());
  EXPECT_EQ(recoveries.lastTriggers(),
            (std::vector<Trigger>{Trigger::recoveryReplayOverflow, Trigger::watchEnabledReconciliation}));
  recoveries.forgetLastTriggers();
  EXPECT_TRUE(recoveries.lastTriggers().empty());
}

TEST(VolumeFullRecoveryRequestsTest, EachScanIsCountedAndKeepsOnlyTheChangesMetWhileItRuns) {
  VolumeFullRecoveryRequests recoveries;
  std::vector<std::int64_t> told;
  recoveries.setScheduledSink([&](std::int64_t count) { told.push_back(count); });
  FSDelta change;
  change.path = "/r/f";
  EXPECT_FALSE(recoveries.bufferDuringScan({change}));
  EXPECT_TRUE(recoveries.bufferedDeltas().drain().deltas.empty()) << "no scan runs";

  recoveries.beginScan();
  EXPECT_TRUE(recoveries.isScanning());
  // The answer is false with and without a running scan, so it does not tell whether the change
  // was kept.
  EXPECT_FALSE(recoveries.bufferDuringScan({change}));
  recoveries.setProgress(ScanProgress{});
  recoveries.endScan();
  EXPECT_FALSE(recoveries.progress());
  EXPECT_TRUE(recoveries.bufferedDeltas().drain().deltas.empty()) << "an ended scan's changes are dropped";
  recoveries.beginScan();
  EXPECT_EQ(told, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(recoveries.scheduledCount(), 2);
}

}  // namespace
}  // namespace quorrel
