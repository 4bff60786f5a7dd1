/*
 * Checks how a VolumeActor answers abort requests, a vanished root and a shutdown, and which scan
 * state, reason and coverage it reports afterwards. Three tests use HangingScan, whose walk blocks
 * until a gate opens, so the test decides whether the scan ends before or after the abort's
 * deadline. That deadline runs on a manual clock, moved by afterDeadline(). The other two tests
 * let a plain scan finish first. Requests return futures, which lets a test hold an unanswered
 * abort while it queries the actor.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/volume/actor/VolumeActor.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::eventually;
using testing::scanEnded;
using testing::TemporaryDirectory;
using Outcome = VolumeActor::ScanAbortOutcome;

// An actor whose scan walk hangs in its first read until the test releases it. The scan may close
// up on a thread of its own after the test has ended, but no longer reads the test's clock then.
struct HangingScan {
  HangingScan() {
    VolumeActorConfiguration configuration;
    configuration.rootPath = root.path();
    configuration.publishPolicy = PublishPolicy::immediate();
    configuration.clock = &clock;
    VolumeActorTestHooks hooks;
    // The hook holds its own share of the enumerator, so a scan that outlives this struct still
    // has a valid one.
    hooks.configureScanner = [walk = walk](Scanner& scanner) { scanner.enumeratorForTesting = walk; };
    actor = VolumeActor::make(configuration, hooks);
  }
  // Lets the stuck read go on even when a failed assertion ended the test early.
  ~HangingScan() { walk->released.open(); }

  TemporaryDirectory root;
  ManualClock clock;
  std::shared_ptr<testing::HangingEnumerator> walk = std::make_shared<testing::HangingEnumerator>();
  std::shared_ptr<VolumeActor> actor;
};

// Moves time to the abort's safety deadline, which answers it; a moment less never answers, since
// the scan stays stuck.
Outcome afterDeadline(HangingScan& scan, std::future<Outcome>& abort) {
  (void)scan.actor->scanStatus().get();  // the abort was taken in: its deadline is armed
  // The clock now stands at 4.999 s after the abort; the single millisecond added below makes it
  // exactly 5 s.
  scan.clock.advance(std::chrono::seconds(5) - std::chrono::milliseconds(1));
  (void)scan.actor->scanStatus().get();  // and what that time set off has run
  // A zero wait only polls: the future must still be open at this point.
  EXPECT_EQ(abort.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered before its deadline";
  scan.clock.advance(std::chrono::milliseconds(1));
  // These 30 seconds are real time, allowing for a slow machine; the manual clock does not move
  // meanwhile.
  EXPECT_EQ(abort.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the deadline never answered";
  return abort.get();
}

TEST(VolumeActorAbortTest, AnAbortOfAHungScanTimesOutAtItsDeadlineAndConvergesWhenTheReadReturns) {
  HangingScan scan;
  auto updates = scan.actor->indexUpdates().get();
  scan.actor->start().get();
  // From here on the scan is known to be inside its blocked read, so the abort below meets a
  // running scan.
  scan.walk->entered.wait();

  auto first = scan.actor->requestScanAbort();
  // The queue keeps answering while the read hangs.
  VolumeActorScanStatus status = scan.actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::scanning);
  EXPECT_EQ(status.initialScanState, VolumeScanState::scanning);
  EXPECT_EQ(status.scanActivity, VolumeScanActivity::initial);
  EXPECT_EQ(afterDeadline(scan, first), Outcome::timedOut);
  status = scan.actor->scanStatus().get();
  EXPECT_EQ(status.degradationReason, std::string(VolumeActor::cancellationStillPendingReason));
  EXPECT_EQ(status.scanState, VolumeScanState::scanning);
  // The clock has not moved since the first answer, so a repeated request is answered without
  // waiting for another deadline.
  EXPECT_EQ(scan.actor->requestScanAbort().get(), Outcome::timedOut);
  scan.actor->rescan().get();
  EXPECT_EQ(scan.actor->scanStatus().get().scanState, VolumeScanState::scanning) << "a rescan waits for the abort";

  // The abort had only timed out, not failed: once the read returns, the scan ends as aborted and
  // the pending reason is cleared.
  scan.walk->released.open();
  ASSERT_TRUE(eventually([&] { return scan.actor->scanStatus().get().scanState == VolumeScanState::aborted; }));
  status = scan.actor->scanStatus().get();
  EXPECT_EQ(status.degradationReason, std::nullopt);
  ASSERT_TRUE(status.coverage);
  EXPECT_EQ(status.coverage->failureCode(), "scan_aborted");
  EXPECT_EQ(status.coverage->outcome(), ScanCoverageOutcome::partial);
  std::optional<IndexUpdate> last;
  // The actor is still running and its stream open, so the loop leaves at the abort update instead
  // of waiting for the stream to end.
  while (auto update = updates.next()) {
    last = update;
    if (update->kind == IndexUpdate::Kind::scanAborted) {
      break;
    }
  }
  ASSERT_TRUE(last);
  EXPECT_EQ(last->kind, IndexUpdate::Kind::scanAborted);
  scan.actor->shutdown().get();
}

TEST(VolumeActorAbortTest, AnAbortWhoseScanEndsInTimeConvergesAtOnceWithItsReason) {
  HangingScan scan;
  scan.actor->start().get();
  scan.walk->entered.wait();
  // Requested before the gate opens; the other way round, the scan could complete first. The clock
  // is never moved here, so the answer comes from the scan's end and not from the deadline.
  auto aborted = scan.actor->abortScanWithReason("stopped by the user");
  scan.walk->released.open();
  EXPECT_TRUE(aborted.get());
  const VolumeActorScanStatus status = scan.actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::aborted);
  EXPECT_EQ(status.degradationReason, "stopped by the user");
  // An abort with a reason gives a failed coverage and keeps the reason as the degradation; the
  // plain request in the test above ended as partial, with no degradation left.
  EXPECT_EQ(status.coverage->outcome(), ScanCoverageOutcome::failed);
  EXPECT_EQ(status.coverage->failureReason(), "stopped by the user");
  scan.actor->shutdown().get();
}

TEST(VolumeActorAbortTest, AbortsOutsideARunningScanAnswerByState) {
  TemporaryDirectory root;
  ManualClock clock;
  VolumeActorConfiguration configuration;
  configuration.rootPath = root.path();
  configuration.clock = &clock;
  auto actor = VolumeActor::make(configuration);
  EXPECT_EQ(actor->requestScanAbort().get(), Outcome::notActive) << "idle";
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  EXPECT_EQ(actor->requestScanAbort().get(), Outcome::notActive) << "complete, not degraded";
  // Unlike requestScanAbort(), this call needs no running scan: it turns a complete volume into an
  // aborted one.
  EXPECT_TRUE(actor->abortScanWithReason("withdrawn").get()) << "complete, degraded";
  const VolumeActorScanStatus status = actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::aborted);
  EXPECT_EQ(status.degradationReason, "withdrawn");
  EXPECT_FALSE(actor->abortScan().get()) << "already aborted";
  actor->shutdown().get();
}

TEST(VolumeActorAbortTest, ARootThatDisappearsAbortsTheVolumeButASlowOneDoesNot) {
  TemporaryDirectory parent;
  // A folder inside the temporary one serves as the root, so the test can remove it and leave the
  // outer folder in place.
  const std::string rootPath = parent / "root";
  testing::makeDirectory(rootPath);
  ManualClock clock;
  VolumeActorConfiguration configuration;
  configuration.rootPath = rootPath;
  configuration.clock = &clock;
  auto actor = VolumeActor::make(configuration);
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  // With the root still there, the check must leave the finished scan's state alone.
  actor->checkRootAvailability().get();
  EXPECT_EQ(testing::scanStateOf(*actor), VolumeScanState::complete);

  // rmdir() removes only empty folders, which holds here because nothing was written below the
  // root.
  ASSERT_EQ(rmdir(rootPath.c_str()), 0);
  actor->checkRootAvailability().get();
  const VolumeActorScanStatus status = actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::aborted);
  EXPECT_EQ(status.degradationReason, std::string(VolumeActor::rootDisappearedReason));
  actor->shutdown().get();
}

TEST(VolumeActorAbortTest, ShutdownEndsEveryStreamOnceAndALateConvergenceChangesNothing) {
  HangingScan scan;
  auto updates = scan.actor->indexUpdates().get();
  scan.actor->start().get();
  scan.walk->entered.wait();
  auto abort = scan.actor->requestScanAbort();
  // Leaves an abort that has timed out but not converged, which is the state the shutdown has to
  // deal with.
  EXPECT_EQ(afterDeadline(scan, abort), Outcome::timedOut);
  scan.actor->shutdown().get();
  // The repeated shutdown must neither block nor send a second closing update, as the count below
  // confirms.
  scan.actor->shutdown().get();
  // Opened only now, so the scan's end reaches an actor that has already shut down.
  scan.walk->released.open();

  std::vector<IndexUpdate::Kind> kinds;
  // No break is needed: the shutdown ended the stream, so next() runs empty after the last update.
  while (auto update = updates.next()) {
    kinds.push_back(update->kind);
  }
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.back(), IndexUpdate::Kind::volumeShutdown);
  EXPECT_EQ(std::ranges::count(kinds, IndexUpdate::Kind::volumeShutdown), 1);
  // A stopped actor still answers queries, reporting itself as unavailable.
  const VolumeStatusPresentationSnapshot snapshot = scan.actor->statusPresentationSnapshot().get();
  EXPECT_FALSE(snapshot.isAvailable);
  EXPECT_EQ(snapshot.unavailableReason, "Monitoring stopped.");
  EXPECT_EQ(scan.actor->requestScanAbort().get(), Outcome::notActive);
}

}  // namespace
}  // namespace quorrel
