/*
 * Tests how a status reported by an actor becomes the coordinator's handle for that root, and what
 * follows from it for viewers, the install gate, aborts, refreshes and the source list. A test
 * usually watches a root to get a fake actor, feeds in a status through report(),
 * updateHandleStatus() or notify(), and reads the handle back by its root path. The lifecycle
 * status and the watch state are checked separately, because one can change while the other stays.
 * Results that arrive through the queue are read after a drain.
 */
#include <gtest/gtest.h>

#include "core/coverage/ScanCoverageSnapshot.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"
#include "tests/Quorrel/coordinator/FakeViewer.h"

namespace quorrel::testing {
namespace {

class AppCoordinatorStatusTest : public CoordinatorFixture {};

TEST_F(AppCoordinatorStatusTest, StatusesMapToLifecycleTierAndWatchState) {
  // One row of the mapping: the reported tier, scan state and degradation, the handle's watch
  // state beforehand, and then the two values expected afterwards.
  struct Case {
    VolumeTier tier;
    VolumeScanState scanState;
    std::optional<std::string> degradation;
    QuorrelCLIWatchState before;
    VolumeActorHandleStatus status;
    QuorrelCLIWatchState watchState;
  };
  // A complete scan becomes watching in the live tier but snapshot in the snapshot tier, while
  // idle and aborted carry over. The watch state depends on its earlier value: a complete live
  // scan lifts disabled to watching, and a degradation turns watching into degraded but leaves
  // disabled alone, so a watch that was turned off is not shown as failing.
  const std::vector<Case> cases{
      {VolumeTier::liveLocal, VolumeScanState::complete, std::nullopt, QuorrelCLIWatchState::disabled, VolumeActorHandleStatus::watching,
       QuorrelCLIWatchState::watching},
      {VolumeTier::snapshot, VolumeScanState::complete, std::nullopt, QuorrelCLIWatchState::watching, VolumeActorHandleStatus::snapshot,
       QuorrelCLIWatchState::watching},
      {VolumeTier::snapshot, VolumeScanState::complete, "events lost", QuorrelCLIWatchState::watching, VolumeActorHandleStatus::snapshot,
       QuorrelCLIWatchState::degraded},
      {VolumeTier::snapshot, VolumeScanState::complete, "events lost", QuorrelCLIWatchState::disabled, VolumeActorHandleStatus::snapshot,
       QuorrelCLIWatchState::disabled},
      {VolumeTier::liveLocal, VolumeScanState::idle, std::nullopt, QuorrelCLIWatchState::watching, VolumeActorHandleStatus::idle,
       QuorrelCLIWatchState::watching},
      {VolumeTier::liveLocal, VolumeScanState::aborted, std::nullopt, QuorrelCLIWatchState::watching, VolumeActorHandleStatus::aborted,
       QuorrelCLIWatchState::watching},
  };
  make().start();
  for (const Case& tested : cases) {
    FakeVolumeActor& actor = watch("/data");
    // A new watch already counts as watching, so only rows that begin disabled need a change
    // first.
    if (tested.before == QuorrelCLIWatchState::disabled) {
      coordinator->markHandleStatus("/data", std::nullopt);
    }
    // Starts from a copy of the actor's own status, so the fields a row does not name keep
    // ordinary values.
    VolumeActorScanStatus status = actor.snapshot.scanStatus;
    status.tier = tested.tier;
    status.scanState = tested.scanState;
    status.degradationReason = tested.degradation;
    // Progress is supplied on purpose: the check below then shows that it was dropped and not
    // merely absent.
    status.progress = progressWithFiles(5);
    // Each row watches the root anew, so the actor that belongs to the current handle is the last
    // one made.
    coordinator->updateHandleStatus(status, "/data", actors.back(), std::nullopt);
    const VolumeActorHandle& updated = coordinator->handles().at("/data");
    EXPECT_EQ(updated.status, tested.status) << rawValue(tested.tier) << " " << rawValue(tested.scanState);
    EXPECT_EQ(updated.watchState, tested.watchState) << rawValue(tested.tier) << " " << rawValue(tested.scanState);
    EXPECT_EQ(updated.statusReason, tested.degradation);
    EXPECT_FALSE(updated.progress) << "progress only while scanning";
    // Removes the handle, so the next row does not inherit this one's watch state. The reference
    // taken above must not be used after this.
    coordinator->releaseScan("/data", "next case", false, false);
    queue.drain();
  }
}

TEST_F(AppCoordinatorStatusTest, CoverageFailureExplainsAnAbortAndProgressShowsWhileScanning) {
  make().start();
  FakeVolumeActor& actor = watch("/data");
  VolumeActorScanStatus status = actor.snapshot.scanStatus;
  status.progress = progressWithFiles(7);
  coordinator->updateHandleStatus(status, "/data", actors[0], std::nullopt);
  EXPECT_EQ(coordinator->handles().at("/data").progress->filesSeen, 7);
  EXPECT_EQ(coordinator->menuBarTargetScanState("/data")->progress->filesSeen, 7);
  // A root without a handle gives an empty answer, not a blank state.
  EXPECT_FALSE(coordinator->menuBarTargetScanState("/elsewhere"));

  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::failed;
  // No degradation reason is set here, so the text in the handle can only come from the coverage.
  fields.failureReason = "The disk went away.";
  status.scanState = VolumeScanState::aborted;
  status.coverage = ScanCoverageSnapshot(fields);
  coordinator->updateHandleStatus(status, "/data", actors[0], std::nullopt);
  EXPECT_EQ(coordinator->handles().at("/data").statusReason, "The disk went away.");
}

TEST_F(AppCoordinatorStatusTest, OnlyNewerStatusRevisionsOrUnavailabilityCauseAFetch) {
  make().start();
  FakeVolumeActor& actor = watch("/data");
  // Later counts are compared with this one, which includes the fetch made when the watch began.
  const int fetches = actor.count("statusPresentationSnapshot");
  ASSERT_EQ(fetches, 1) << "the first snapshot follows start";

  actor.notify(0, 5);
  queue.drain();
  EXPECT_EQ(actor.count("statusPresentationSnapshot"), fetches) << "a revision that is not newer is ignored";
  actor.notify(3, 0);
  queue.drain();
  EXPECT_EQ(actor.count("statusPresentationSnapshot"), fetches) << "a publication alone costs no fetch";

  // The snapshot is changed before the notification, because the notification only triggers a
  // fetch and the handle is filled from what that fetch returns.
  actor.snapshot.isAvailable = false;
  actor.snapshot.revision = 4;
  actor.notify(4, 0, false);
  queue.drain();
  EXPECT_EQ(actor.count("statusPresentationSnapshot"), fetches + 1);
  const VolumeActorHandle& handle = coordinator->handles().at("/data");
  EXPECT_EQ(handle.status, VolumeActorHandleStatus::disconnected);
  // The fake gives no reason of its own, so the coordinator supplies this text. Progress and
  // activity are cleared too, as nothing is running any more.
  EXPECT_EQ(handle.statusReason, "Monitoring stopped.");
  EXPECT_FALSE(handle.progress);
  EXPECT_FALSE(handle.scanActivity);
}

TEST_F(AppCoordinatorStatusTest, AReportedStatusReachesOnlyTheViewerOfThatVeryActor) {
  make().start();
  FakeVolumeActor& actor = watch("/data");
  FakeVolumeActor& other = watch("/other");
  // This viewer holds the very actor that the coordinator watches for "/data", while the one below
  // shares only its root path with the watched actor. Matching by path alone would wrongly update
  // both.
  const auto shared = std::make_shared<FakeViewer>(actors[0], "/data");
  coordinator->registerViewer(localFolder("/data"), shared, std::nullopt);
  const auto ownActor = std::make_shared<FakeVolumeActor>(VolumeActorConfiguration{});
  const auto separate = std::make_shared<FakeViewer>(ownActor, "/other");
  coordinator->registerViewer(localFolder("/other"), separate, std::nullopt);
  // Counted after registration, so a status applied while registering does not blur the result.
  const std::size_t sharedBefore = shared->appliedStatuses.size();
  const std::size_t separateBefore = separate->appliedStatuses.size();

  report(actor, VolumeTier::liveLocal, VolumeScanState::complete);
  report(other, VolumeTier::liveLocal, VolumeScanState::complete);
  ASSERT_EQ(shared->appliedStatuses.size(), sharedBefore + 1);
  EXPECT_EQ(shared->appliedStatuses.back().scanState, VolumeScanState::complete);
  EXPECT_EQ(separate->appliedStatuses.size(), separateBefore) << "a viewer with its own actor follows that one";
}

TEST_F(AppCoordinatorStatusTest, InactiveStatusFreesTheInstallGateAndRunsPostponedRelaunches) {
  make().start();
  FakeVolumeActor& first = watch("/a");
  FakeVolumeActor& second = watch("/b");
  int relaunches = 0;
  int readinessChanges = 0;
  UpdateInstallSafetyGate& gate = coordinator->updateInstallSafetyGate();
  // A true result means the relaunch was put off and the callback kept until no work remains.
  EXPECT_TRUE(gate.postponeRelaunch([&] { ++relaunches; })) << "two scans run";
  gate.relaunchReadinessDidChange = [&] { ++readinessChanges; };

  report(first, VolumeTier::liveLocal, VolumeScanState::complete);
  EXPECT_EQ(relaunches, 0) << "the other scan still runs";
  // The scan state is complete, but the recovery activity still blocks the gate, so scan state
  // alone does not decide whether a root is busy.
  report(second, VolumeTier::liveLocal, VolumeScanState::complete, VolumeScanActivity::fullRecovery);
  EXPECT_EQ(relaunches, 0) << "recovery is active work";
  report(second, VolumeTier::liveLocal, VolumeScanState::complete);
  // The last active root has finished, and the kept callback runs exactly once.
  EXPECT_EQ(relaunches, 1);
  EXPECT_TRUE(gate.activeWork().empty());
  // Three reports came in, and each is expected to announce a change. More announcements are
  // allowed.
  EXPECT_GE(readinessChanges, 3);
}

TEST_F(AppCoordinatorStatusTest, AbortAnswersTheActorsOutcomeAndKeepsTheRuntime) {
  make().start();
  CoordinatedVolumeActor::ScanAbortOutcome outcome{};
  // An unknown root still gets an answer, so a caller can rely on the callback.
  coordinator->abortScan("/none", [&](auto answered) { outcome = answered; });
  queue.drain();
  EXPECT_EQ(outcome, CoordinatedVolumeActor::ScanAbortOutcome::notActive);

  FakeVolumeActor& actor = watch("/data");
  actor.abortOutcome = CoordinatedVolumeActor::ScanAbortOutcome::timedOut;
  // The handle takes its state from the actor's status and the caller gets the abort outcome, so a
  // timed-out answer and an aborted handle can occur together.
  actor.snapshot.scanStatus.scanState = VolumeScanState::aborted;
  coordinator->abortScan("/data", [&](auto answered) { outcome = answered; });
  queue.drain();
  EXPECT_EQ(outcome, CoordinatedVolumeActor::ScanAbortOutcome::timedOut);
  EXPECT_EQ(coordinator->handles().at("/data").status, VolumeActorHandleStatus::aborted);
  EXPECT_EQ(actor.count("shutdown"), 0);
}

TEST_F(AppCoordinatorStatusTest, MarkingASnapshotKeepsTheLifecycleStatus) {
  make().start();
  FakeVolumeActor& actor = watch("/data");
  report(actor, VolumeTier::liveLocal, VolumeScanState::complete);
  coordinator->markHandleStatus("/data", "Stopped from the command line.");
  const VolumeActorHandle& handle = coordinator->handles().at("/data");
  // Marking changes the tier, watch state and reason only. A handle can therefore read watching
  // while its watch is disabled, so code that needs to know about live updates must look at
  // watchState.
  EXPECT_EQ(handle.status, VolumeActorHandleStatus::watching);
  EXPECT_EQ(handle.tier, VolumeTier::snapshot);
  EXPECT_EQ(handle.watchState, QuorrelCLIWatchState::disabled);
  EXPECT_EQ(handle.statusReason, "Stopped from the command line.");
}

TEST_F(AppCoordinatorStatusTest, RefreshAsksEachActorInTurn) {
  make().start();
  FakeVolumeActor& first = watch("/a");
  FakeVolumeActor& second = watch("/b");
  first.snapshot.scanStatus.scanState = VolumeScanState::complete;
  second.snapshot.scanStatus.scanState = VolumeScanState::complete;
  // Holding the second reply shows that completion waits for the last actor: both have been asked
  // once, yet done stays false until the reply is released.
  second.holdReplies = true;
  bool done = false;
  coordinator->refreshHandleStatuses([&] { done = true; });
  queue.drain();
  EXPECT_EQ(first.count("scanStatus"), 1);
  EXPECT_EQ(second.count("scanStatus"), 1);
  EXPECT_FALSE(done);
  second.releaseHeldReplies();
  queue.drain();
  EXPECT_TRUE(done);
  // The status comes from the released reply: complete in the live tier reads as watching.
  EXPECT_EQ(coordinator->handles().at("/b").status, VolumeActorHandleStatus::watching);
}

TEST_F(AppCoordinatorStatusTest, ScanSourcesListEachRootOnceMountedFirst) {
  make().start();
  watch("/data/zeta", "zeta");
  // The same root is also mounted below under another name, and mounted twice, yet it must appear
  // once.
  watch("/media/usb", "USB copy");
  watch("/data/alpha", "Alpha");
  const VolumeInfo usb = VolumeInfo::make("/media/usb", ScanRootKind::volume, std::nullopt, "USB", true, false, true,
                                          true, "ext4", std::nullopt);
  // The folders' own disk is mounted too, or they would count as ejected.
  const VolumeInfo system = VolumeInfo::make("/", ScanRootKind::volume, std::nullopt, "System", true, false, false,
                                             true, "ext4", std::nullopt);
  coordinator->applyMountedVolumes({usb, system, usb});
  std::vector<std::string> roots;
  for (const VolumeInfo& volume : coordinator->scanSourceVolumes()) {
    roots.push_back(volume.rootURL);
  }
  // The mounted roots come first, here in the order they were passed in. The folders follow by
  // name, Alpha before zeta, although zeta was watched first.
  EXPECT_EQ(roots, (std::vector<std::string>{"/media/usb", "/", "/data/alpha", "/data/zeta"}));
}

TEST_F(AppCoordinatorStatusTest, SummaryWithoutAReportedStatusComesFromTheHandle) {
  make().start();
  watch("/data");
  // This is a copy, so the edits below shape the input without touching the coordinator's own
  // handle.
  VolumeActorHandle handle = coordinator->handles().at("/data");
  // Set after the handle was copied, so finding 12 in the summary shows that the version is read
  // from the actor when the summary is made.
  actors[0]->version = 12;
  // Without a last reported status, the summary has to be built from the handle's own fields. Its
  // snapshot status then stands for a complete scan, both current and initial.
  handle.lastScanStatus.reset();
  handle.status = VolumeActorHandleStatus::snapshot;
  handle.tier = VolumeTier::snapshot;
  handle.statusReason = "why";
  const VolumeActorScanStatus summary = coordinator->handleScanStatusSummary(handle);
  EXPECT_EQ(summary.tier, VolumeTier::snapshot);
  EXPECT_EQ(summary.scanState, VolumeScanState::complete);
  EXPECT_EQ(summary.initialScanState, VolumeScanState::complete);
  EXPECT_EQ(summary.degradationReason, "why");
  EXPECT_EQ(summary.publishedVersion, 12u);
}

}  // namespace
}  // namespace quorrel::testing
