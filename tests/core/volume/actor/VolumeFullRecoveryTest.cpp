/*
 * Runs a VolumeFullRecovery against a scripted host, so that each test decides when a posted task
 * runs, when the root's probe answers and how the scan ends. A recovery goes from a request to a
 * posted task, then to the probe, the scan, the replay and the install, and the host keeps the
 * callback of each step that has to wait. The tests share the request bookkeeping with the
 * recovery and use it to slip in changes and to read the triggers back. They check that a
 * completed scan is installed once, and that other endings install nothing.
 */
#include "core/volume/actor/VolumeFullRecovery.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using Trigger = WatchRecoveryTrigger;

// The volume as a recovery sees it, scripted: posted tasks, the root's probe, the scan and the
// replay's examination wait until the test hands them on; what the recovery did is recorded.
class ScriptedRecoveryHost final : public VolumeFullRecovery::Host {
 public:
  bool isShuttingDown() const override { return false; }
  bool scanIsRunning() const override { return initialScanRunning; }
  bool scanIsComplete() const override { return !initialScanRunning; }
  bool subtreeRescanIsRunning() const override { return false; }
  bool watchesLive() const override { return true; }
  // Follows from stopWatch: once a recovery has given a reason, the volume counts as degraded for
  // the rest of the test.
  bool isDegraded() const override { return !stoppedWith.empty(); }
  // Queued and not run, so a request returns to the test before the recovery has taken its first
  // step.
  void post(Task task) override { posted.push_back(std::move(task)); }
  void probeRoot(std::stop_token, VolumeFullRecovery::ProbeReply reply) override { probe = std::move(reply); }
  // The probe's result is ignored and the root always resolves to /volume, so a probe that timed
  // out has to be recognised by its own outcome.
  ResolvedRootMetadata resolveRoot(const ScanIOResult<VolumeRootMetadataProbeResult>&) override {
    return {FilesystemMetadataContext{VolumeRootMetadataProbeResult::pathIdentity("/volume"), 1}, std::nullopt, {}};
  }
  ScanBuilderPredecessor liveTree() override {
    return {IndexNode("/volume", 0, {}, NodeKind::directory, std::nullopt), FilesystemMetadataSnapshot::empty()};
  }
  const VolumeIdentityLedger& liveIdentities() const override { return identities; }
  // Starts nothing: the handlers are kept for endScan to call, and the stop token is kept so that
  // a test can see whether a cancellation reached the scan.
  void runScan(Scanner, std::stop_token stop, ScanEventBufferDiagnosticKind,
               VolumeFullRecovery::ScanEventHandler onEvent, VolumeFullRecovery::ScanEndHandler onEnd) override {
    scanStop = std::move(stop);
    scanEvent = std::move(onEvent);
    scanEnd = std::move(onEnd);
  }
  void finishScanDiagnostics(std::optional<Uuid>, const std::optional<ScanCompletion>&) override {}
  void sealCompletedDirectories(ScanBuilder&, const std::vector<ScanDirectoryCompletion>&) override {}
  void examineReplay(std::vector<FSDelta> deltas, BoundedFSDeltaAccumulator*, std::function<bool()> stillWanted,
                     VolumeFullRecovery::ReplayReady done) override {
    // Answers before returning, with null once the replay is no longer wanted. The pointer is to
    // this call's own parameter, so it is valid only while done runs.
    done(stillWanted() ? &deltas : nullptr);
  }
  void installTree(ScanBuilder::FinalizedTree, VolumeIdentityLedger, const FilesystemMetadataContext&,
                   const std::vector<FSDelta>& replay, const ScanSubtreeAdoptionStatistics&,
                   bool completesInitialScan) override {
    // The tree itself is dropped; the replayed changes and the initial-scan flag are what the
    // tests compare.
    installs.push_back({replay, completesInitialScan});
  }
  void stopWatch(std::string reason) override { stoppedWith = std::move(reason); }
  void statusChanged(bool) override {}
  void recoveryEnded() override { ++ended; }

  void runPosted() {
    while (!posted.empty()) {
      // Each task leaves the queue before it runs, so one that posts another finds the queue in
      // order, and the new task still runs in this same call.
      Task task = std::move(posted.front());
      posted.pop_front();
      task();
    }
  }
  void answerProbe(ScanIOResult<VolumeRootMetadataProbeResult> result) {
    ASSERT_TRUE(probe) << "nobody probed the root";
    // The stored reply is cleared before it is called. A probe started from inside the reply is
    // therefore kept, and answering twice fails the assertion above.
    std::exchange(probe, nullptr)(std::move(result));
  }
  // The scan sends how it ended (if at all) and its producer stops.
  void endScan(std::optional<ScanCompletion> completion) {
    ASSERT_TRUE(scanEnd) << "no scan runs";
    if (completion) {
      ScanEvent event = *completion;
      EXPECT_FALSE(scanEvent(event)) << "how a scan ended is its last event";
    }
    scanEvent = nullptr;
    std::exchange(scanEnd, nullptr)(std::nullopt);
  }

  struct Install {
    std::vector<FSDelta> replay;
    bool completesInitialScan = false;
  };

  bool initialScanRunning = false;
  std::deque<Task> posted;
  VolumeFullRecovery::ProbeReply probe;
  std::stop_token scanStop;
  VolumeFullRecovery::ScanEventHandler scanEvent;
  VolumeFullRecovery::ScanEndHandler scanEnd;
  VolumeIdentityLedger identities;
  std::vector<Install> installs;
  std::string stoppedWith;
  int ended = 0;
};

class VolumeFullRecoveryTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so recovery has already been built on
  // configuration when this body fills it in.
  VolumeFullRecoveryTest() {
    configuration.rootPath = "/volume";
    configuration.tier = VolumeTier::liveLocal;
    configuration.clock = &clock;
  }

  // Asks for a recovery and takes it to its running scan.
  void startScanning(std::optional<Trigger> trigger = Trigger::kernelDropped) {
    recovery.requestFullRecovery(trigger);
    host.runPosted();
    host.answerProbe(ScanIOResult<VolumeRootMetadataProbeResult>::withValue({}));
    ASSERT_TRUE(host.scanEvent) << "the scan did not start";
  }

  // Whether a wait for the recovery ends at once.
  bool idle() {
    // Shared with the callback because a busy recovery may hold on to it and call it after idle()
    // has returned, when a plain local would be gone.
    auto heard = std::make_shared<bool>(false);
    recovery.whenIdle([heard] { *heard = true; });
    return *heard;
  }

  ManualClock clock;
  VolumeActorConfiguration configuration;
  VolumeFullRecoveryRequests requests;
  VolumeCoverageCollector coverage{ScanAccessScope::unknown, FilesystemMetadataCapturePolicy::bounded(100)};
  ScriptedRecoveryHost host;
  // Declared last because it is built from the four members before it; it is also the first to be
  // destroyed, while they still exist.
  VolumeFullRecovery recovery{configuration, requests, coverage, host};
};

TEST_F(VolumeFullRecoveryTest, ACompletedScanIsInstalledWithTheChangesMetMeanwhile) {
  startScanning();
  EXPECT_TRUE(requests.isScanning());
  EXPECT_EQ(requests.scheduledCount(), 1);
  EXPECT_FALSE(idle());
  // The change goes in through the shared requests object and not through the recovery, and comes
  // back below as the single replayed change of the install.
  ASSERT_FALSE(requests.bufferDuringScan({FSDelta{"/volume/new", FSDelta::Kind::added}}));
  host.endScan(ScanCompletion::completed());

  ASSERT_EQ(host.installs.size(), 1U);
  EXPECT_EQ(host.installs[0].replay.size(), 1U);
  EXPECT_EQ(host.installs[0].replay[0].path, "/volume/new");
  EXPECT_FALSE(host.installs[0].completesInitialScan);
  EXPECT_EQ(host.stoppedWith, "");
  EXPECT_FALSE(requests.isScanning());
  EXPECT_EQ(requests.lastTriggers(), std::vector<Trigger>{Trigger::kernelDropped});
  EXPECT_EQ(host.ended, 1);
  EXPECT_TRUE(idle());
}

TEST_F(VolumeFullRecoveryTest, ARecoveryThatCompletesTheInitialScanSaysSoOnce) {
  recovery.requestInitialScanRecovery(Trigger::initialMutationFenceOverflow);
  // The flag holds from the request on, before any task has run, and is gone once the install has
  // carried it.
  EXPECT_TRUE(recovery.completesInitialScan());
  host.runPosted();
  host.answerProbe(ScanIOResult<VolumeRootMetadataProbeResult>::withValue({}));
  host.endScan(ScanCompletion::completed());
  ASSERT_EQ(host.installs.size(), 1U);
  EXPECT_TRUE(host.installs[0].completesInitialScan);
  EXPECT_FALSE(recovery.completesInitialScan());
}

TEST_F(VolumeFullRecoveryTest, WhatCannotFinishPausesLiveUpdatesAndInstallsNothing) {
  struct Case {
    std::string name;
    // Empty when the scan stops without an end event.
    std::optional<ScanCompletion> completion;
    bool requestedMeanwhile;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"failed", ScanCompletion::failed("disk gone"), false, "Watch recovery failed: disk gone"},
      {"cancelled", ScanCompletion::cancelled(), false, std::string(VolumeFullRecovery::cancelledReason)},
      {"no end", std::nullopt, false, std::string(VolumeFullRecovery::endedEarlyReason)},
      {"overtaken", ScanCompletion::completed(), true, std::string(VolumeFullRecovery::overtakenReason)},
  };
  for (const Case& testCase : cases) {
    // Each case gets its own host and requests, since a reason left in stoppedWith would make the
    // next case start out degraded.
    ScriptedRecoveryHost caseHost;
    VolumeFullRecoveryRequests caseRequests;
    VolumeFullRecovery caseRecovery(configuration, caseRequests, coverage, caseHost);
    caseRecovery.requestFullRecovery(Trigger::kernelDropped);
    caseHost.runPosted();
    caseHost.answerProbe(ScanIOResult<VolumeRootMetadataProbeResult>::withValue({}));
    if (testCase.requestedMeanwhile) {
      // Made after the scan began, so the scan may have missed what the request is about. Its
      // result is not installed although it completed.
      caseRecovery.requestFullRecovery(Trigger::userDropped);
      EXPECT_TRUE(caseHost.posted.empty()) << "the running recovery takes the request";
    }
    caseHost.endScan(testCase.completion);
    EXPECT_EQ(caseHost.stoppedWith, testCase.reason) << testCase.name;
    EXPECT_TRUE(caseHost.installs.empty()) << testCase.name;
    EXPECT_FALSE(caseRecovery.isRunning()) << testCase.name;
    EXPECT_FALSE(caseRequests.isRequested()) << testCase.name;
  }
}

TEST_F(VolumeFullRecoveryTest, ARootThatDoesNotAnswerPausesLiveUpdatesBeforeAnyScan) {
  recovery.requestFullRecovery(Trigger::kernelDropped);
  host.runPosted();
  host.answerProbe(ScanIOResult<VolumeRootMetadataProbeResult>(ScanIOOutcome::timedOut));
  // An empty handler shows that runScan was not called: the recovery stopped at the probe.
  EXPECT_FALSE(host.scanEvent);
  EXPECT_EQ(host.stoppedWith, std::string(VolumeFullRecovery::rootCheckUnfinishedReason));
  EXPECT_TRUE(idle());
}

TEST_F(VolumeFullRecoveryTest, ARequestWaitsForTheInitialScanAndACancelledRecoveryEndsQuietly) {
  // With the initial scan running, the request is only noted and no task is posted. The test then
  // clears the flag and has to ask again, this time without a trigger, to set it going.
  host.initialScanRunning = true;
  recovery.requestFullRecovery(Trigger::watchEnabledReconciliation);
  EXPECT_TRUE(host.posted.empty()) << "the scan picks the request up when it ends";
  EXPECT_TRUE(requests.isRequested());

  host.initialScanRunning = false;
  startScanning(std::nullopt);
  recovery.cancelFullRecovery();
  EXPECT_TRUE(host.scanStop.stop_requested());
  EXPECT_TRUE(idle()) << "a cancelled recovery is nothing to wait for";
  // The host still holds the scan's handlers, so the end of a cancelled scan arrives late. It must
  // neither install a tree nor pause live updates, unlike the cancelled case above, where nobody
  // had called cancelFullRecovery.
  host.endScan(ScanCompletion::cancelled());
  EXPECT_TRUE(host.installs.empty());
  EXPECT_EQ(host.stoppedWith, "");
  EXPECT_EQ(host.ended, 0) << "the canceller decides what runs next";
}

}  // namespace
}  // namespace quorrel
