/*
 * Checks the life of a scan runtime: how a watch creates or resumes an actor, what refuses it, and
 * how release, stop, a replaced mount, wake and shutdown end or change it. The coordinator works
 * on fake actors that record their calls, and the tests drain the queue between asking and
 * looking, since much of the work on actors is queued. Several tests look once before the drain
 * and once after it, to tell what the coordinator changes at once from what the actor does later.
 * The last test leaves the fixture and follows a real mount monitor, which works on a queue of its
 * own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/fs/FilePath.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"
#include "tests/Quorrel/coordinator/FakeViewer.h"

namespace quorrel::testing {
namespace {

using Source = AnalyticsEvent::ScanSource;

class AppCoordinatorRuntimeTest : public CoordinatorFixture {};

TEST_F(AppCoordinatorRuntimeTest, WatchCreatesOneConfiguredActorThatSubscribesBeforeStarting) {
  make().start();
  FakeVolumeActor& actor = watch("/data/photos/", "Photos");

  ASSERT_EQ(actors.size(), 1u);
  // The actor gets the path without its trailing slash, while the handle, the activity gate and
  // the lease stay keyed by the root as it was passed in.
  EXPECT_EQ(actor.configuration.rootPath, "/data/photos");
  EXPECT_EQ(actor.configuration.tier, VolumeTier::liveLocal);
  EXPECT_EQ(actor.configuration.accessScope, ScanAccessScope::directSelectedDirectory);
  ASSERT_GE(actor.calls.size(), 2u);
  // The order matters: an actor started first could send its early updates before anyone listens.
  EXPECT_EQ(actor.calls[0], "subscribe");
  EXPECT_EQ(actor.calls[1], "start");

  const VolumeActorHandle& handle = coordinator->handles().at("/data/photos/");
  EXPECT_EQ(handle.status, VolumeActorHandleStatus::scanning);
  EXPECT_EQ(handle.scanActivity, VolumeScanActivity::initial);
  EXPECT_EQ(handle.watchState, QuorrelCLIWatchState::watching);
  EXPECT_TRUE(coordinator->updateInstallSafetyGate().activeWork().contains(
      {UpdateInstallSafetyGate::Activity::scan, "/data/photos/"}));
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0].source, Source::menu);
  EXPECT_EQ(analytics[0].target, AnalyticsEvent::ScanTarget::selectedFolder);
  EXPECT_EQ(analytics[0].tier, AnalyticsEvent::ScanTier::liveLocal);
}

TEST_F(AppCoordinatorRuntimeTest, HandlesStartInTheStateOfTheirTier) {
  const VolumeInfo volume = localFolder("/data");
  // Handles can be made without an actor, so their starting state is tested here without a
  // coordinator.
  const VolumeActorHandle live = VolumeActorHandle::make(volume, nullptr, VolumeTier::liveLocal,
                                                         VolumeActorHandleStatus::idle, std::nullopt, std::nullopt,
                                                         std::nullopt);
  VolumeActorHandle snapshot = VolumeActorHandle::make(volume, nullptr, VolumeTier::snapshot,
                                                       VolumeActorHandleStatus::idle, std::nullopt, std::nullopt,
                                                       std::nullopt);
  EXPECT_EQ(live.watchState, QuorrelCLIWatchState::watching);
  EXPECT_EQ(snapshot.watchState, QuorrelCLIWatchState::snapshot);
  // The handle was made without a scan status. Marking the start fills one in from the handle's
  // own tier, with empty progress.
  snapshot.markInitialScanStarted();
  ASSERT_TRUE(snapshot.lastScanStatus);
  EXPECT_EQ(snapshot.lastScanStatus->tier, VolumeTier::snapshot);
  EXPECT_EQ(snapshot.lastScanStatus->scanState, VolumeScanState::scanning);
  EXPECT_EQ(snapshot.lastScanStatus->scanActivity, VolumeScanActivity::initial);
  EXPECT_EQ(snapshot.lastScanStatus->progress, ScanProgress{});
}

TEST_F(AppCoordinatorRuntimeTest, VolumesWithoutLiveUpdatesGetNoWatch) {
  make().start();
  struct Case {
    std::string type;
    bool isLocal;
  };
  // The first six are refused by file system type even though they claim to be local, whatever the
  // letter case and also behind a "fuse." prefix. The last has an ordinary type and is refused
  // because it is not local.
  for (const Case& unwatchable : std::vector<Case>{{"nfs4", true}, {"NFS", true}, {"cifs", true}, {"smbfs", true},
                                                   {"fuse.sshfs", true}, {"MacFUSE", true}, {"ext4", false}}) {
    VolumeInfo volume = VolumeInfo::make("/mnt/share", ScanRootKind::volume, std::nullopt, "Share", unwatchable.isLocal,
                                         false, false, true, unwatchable.type, std::nullopt);
    coordinator->startWatching(volume, Source::commandLine);
    // The runtime is also asked for directly, so the refusal has to hold on both ways in.
    coordinator->beginScanRuntime(volume, Source::commandLine, std::nullopt, true);
    queue.drain();
    EXPECT_TRUE(coordinator->handles().empty()) << unwatchable.type;
  }
  EXPECT_TRUE(actors.empty());
}

TEST_F(AppCoordinatorRuntimeTest, SecondWatchOfARootResumesTheRetainedSnapshotInsteadOfANewActor) {
  make().start();
  FakeVolumeActor& actor = watch("/data");
  watch("/data");
  EXPECT_EQ(actors.size(), 1u);
  EXPECT_EQ(actor.count("enableWatch"), 0) << "a live runtime is only refreshed";
  // Watching a live root again leads to one status request, and the running watch is left as it
  // is.
  EXPECT_EQ(actor.count("scanStatus"), 1);

  retainSnapshot(actor);
  // The actor will refuse to resume. The handle must then stay, with its watch disabled and the
  // reason recorded, and no second actor may be made in its place.
  actor.enableWatchAnswer = false;
  coordinator->startWatching(localFolder("/data"), Source::menu);
  queue.drain();
  EXPECT_EQ(actors.size(), 1u);
  EXPECT_EQ(actor.count("enableWatch"), 1);
  const VolumeActorHandle& handle = coordinator->handles().at("/data");
  EXPECT_EQ(handle.watchState, QuorrelCLIWatchState::disabled);
  EXPECT_EQ(handle.statusReason, std::string(AppCoordinator::resumeFailedReason));
}

TEST_F(AppCoordinatorRuntimeTest, AppStoreBuildWatchesOnlyAuthorizedRootsAndHoldsTheirLease) {
  services.distributionMode = DistributionMode::appStore;
  make().start();
  grant({"/data/photos"});

  // "/data/photo" is the start of the granted "/data/photos" as text, but it is another folder, so
  // a plain prefix comparison would let it through.
  coordinator->startWatching(localFolder("/data/photo"), Source::menu);
  EXPECT_EQ(coordinator->authorizationErrorMessage(), std::string(AppCoordinator::authorizeFirstMessage));
  EXPECT_TRUE(actors.empty()) << "a name prefix is not the root";

  watch("/data/photos/");
  EXPECT_EQ(actors.size(), 1u);
  EXPECT_EQ(actors[0]->configuration.accessScope, ScanAccessScope::securityScopedAuthorizedRoot);
  EXPECT_FALSE(coordinator->authorizationErrorMessage());
  EXPECT_TRUE(coordinator->holdsAccessLease("/data/photos/"));

  // Clearing the record here leaves only what the release itself does to the resource.
  resources.clearCalls();
  coordinator->releaseScan("/data/photos/", "Folder authorization was forgotten.", false, false);
  // The coordinator gives up the lease in its own books at once, but access to the folder ends
  // only after the queued shutdown, because the actor may still be reading until then.
  EXPECT_FALSE(coordinator->holdsAccessLease("/data/photos/"));
  EXPECT_TRUE(resources.calls().empty()) << "the lease outlives the actor";
  queue.drain();
  EXPECT_EQ(actors[0]->calls.back(), "shutdown");
  EXPECT_EQ(resources.calls(), std::vector<std::string>{"stop /data/photos"});
}

TEST_F(AppCoordinatorRuntimeTest, RefusedLeaseStartsNothing) {
  services.distributionMode = DistributionMode::appStore;
  // The root is granted, but its resource refuses access. The watch therefore fails at the lease,
  // with a message other than the one for a missing grant.
  resources.items().refusedURLs.insert("/data");
  make().start();
  grant({"/data"});
  coordinator->startWatching(localFolder("/data"), Source::menu);
  queue.drain();
  EXPECT_TRUE(actors.empty());
  EXPECT_TRUE(coordinator->handles().empty());
  EXPECT_EQ(coordinator->authorizationErrorMessage(), std::string(AppCoordinator::leaseRefusedMessage));
}

TEST_F(AppCoordinatorRuntimeTest, ReleaseDuringAScanAbortsThenShutsDownAndForgetsTheRoot) {
  make().start();
  FakeVolumeActor& actor = watch("/data");
  coordinator->noteScanAccessed("/data", clock.now());

  coordinator->releaseScan("/data", "Scan was forgotten to free memory.", false, false);
  // The coordinator's own records are emptied before the queue runs; the abort and the shutdown of
  // the actor follow in the drain.
  EXPECT_TRUE(coordinator->handles().empty());
  EXPECT_TRUE(coordinator->updateInstallSafetyGate().activeWork().empty());
  EXPECT_TRUE(coordinator->scanMemoryRetentionCandidates().empty());
  queue.drain();
  EXPECT_EQ(actor.count("abort: Scan was forgotten to free memory."), 1);
  EXPECT_EQ(actor.calls.back(), "shutdown");
  EXPECT_FALSE(actor.isSubscribed());

  // A root with no runtime left releases nothing more.
  coordinator->releaseScan("/data", "again", false, false);
  queue.drain();
  EXPECT_EQ(actor.count("shutdown"), 1);
}

TEST_F(AppCoordinatorRuntimeTest, LateRepliesOfAReleasedActorNeverReachTheNewRuntime) {
  make().start();
  FakeVolumeActor& old = watch("/data");
  // From here on the fake keeps its answers back, so the reply belonging to this report is still
  // under way when the root is released.
  old.holdReplies = true;
  report(old, VolumeTier::liveLocal, VolumeScanState::complete);
  coordinator->releaseScan("/data", "replaced", false, false);
  FakeVolumeActor& fresh = watch("/data");
  ASSERT_NE(&old, &fresh);

  // The mark makes the old state recognizable: if it reached the new handle, statusReason would be
  // set.
  old.snapshot.scanStatus.degradationReason = "stale";
  old.releaseHeldReplies();
  queue.drain();
  // Both ways of applying a status are also tried directly with the old actor as the sender. The
  // root is the same for both runtimes, so the actor is what tells a late reply from a current
  // one.
  coordinator->applyStatusPresentationSnapshot(old.snapshot, actors[0]);
  coordinator->updateHandleStatus(old.snapshot.scanStatus, "/data", actors[0], std::nullopt);
  const VolumeActorHandle& handle = coordinator->handles().at("/data");
  EXPECT_EQ(handle.actor, actors[1]);
  // The old actor had reported a complete scan; the new one is still in its first.
  EXPECT_EQ(handle.status, VolumeActorHandleStatus::scanning);
  EXPECT_FALSE(handle.statusReason);
}

TEST_F(AppCoordinatorRuntimeTest, StopWatchingTurnsWatchOffOnlyWhenTheActorAgrees) {
  make().start();
  // Stopping a root that has no runtime must simply do nothing.
  coordinator->stopWatching(localFolder("/none"));
  FakeVolumeActor& actor = watch("/data");
  report(actor, VolumeTier::liveLocal, VolumeScanState::complete);

  actor.disableWatchAnswer = false;
  coordinator->stopWatching(localFolder("/data"));
  queue.drain();
  // The actor refused, so the handle must not claim that the watch is off.
  EXPECT_EQ(coordinator->handles().at("/data").watchState, QuorrelCLIWatchState::watching);

  // The viewer is registered after the refused attempt, so the single status counted below belongs
  // to the accepted one.
  const auto viewer = std::make_shared<FakeViewer>(actors[0], "/data");
  coordinator->registerViewer(localFolder("/data"), viewer, std::nullopt);
  actor.disableWatchAnswer = true;
  // The snapshot is prepared before the stop, because the coordinator takes the new tier and
  // reason from the actor's answer.
  actor.snapshot.scanStatus.tier = VolumeTier::snapshot;
  actor.snapshot.scanStatus.degradationReason = "Live updates were turned off.";
  coordinator->stopWatching(localFolder("/data"));
  queue.drain();
  const VolumeActorHandle& handle = coordinator->handles().at("/data");
  EXPECT_EQ(handle.watchState, QuorrelCLIWatchState::disabled);
  EXPECT_EQ(handle.status, VolumeActorHandleStatus::snapshot);
  EXPECT_EQ(handle.tier, VolumeTier::snapshot);
  ASSERT_EQ(viewer->appliedStatuses.size(), 1u) << "the open viewer shows the snapshot too";
  EXPECT_EQ(viewer->appliedStatuses[0].tier, VolumeTier::snapshot);
}

TEST_F(AppCoordinatorRuntimeTest, ShutDownShutsEveryActorDownOnceAndIgnoresLaterWork) {
  make().start();
  // A second start() must not lead to a second shutdown of the actors.
  coordinator->start();
  FakeVolumeActor& first = watch("/a");
  FakeVolumeActor& second = watch("/b");
  // The viewer holds the same actor as the handle for /a, so shutting down by handle and by viewer
  // separately would reach it twice.
  const auto viewer = std::make_shared<FakeViewer>(actors[0], "/a");
  coordinator->registerViewer(localFolder("/a"), viewer, std::nullopt);
  bool done = false;
  coordinator->shutDown([&] { done = true; });
  // The wait ends as soon as the first actor is down, which catches the moment before shutdown is
  // complete, when the viewer must still be open.
  ASSERT_TRUE(queue.drainUntil([&] { return first.count("shutdown") == 1; }, std::chrono::seconds(20)));
  EXPECT_TRUE(viewer->calls.empty()) << "windows close once every actor is down";
  queue.drain();
  ASSERT_TRUE(done);
  EXPECT_EQ(first.count("shutdown"), 1) << "the handle and the viewer share it";
  EXPECT_EQ(second.count("shutdown"), 1);
  EXPECT_EQ(viewer->calls, std::vector<std::string>{"close"});
  EXPECT_TRUE(coordinator->viewerWindows().openViewers().empty());
  EXPECT_TRUE(coordinator->handles().empty());
  EXPECT_FALSE(coordinator->scanMemoryGovernor());

  coordinator->startWatching(localFolder("/c"), Source::menu);
  // The two actors are those of /a and /b; the watch of /c added none.
  EXPECT_EQ(actors.size(), 2u) << "nothing starts after shutdown";
}

TEST_F(AppCoordinatorRuntimeTest, ReplacedMountsLoseTheirRuntime) {
  make().start();
  VolumeInfo disk = VolumeInfo::make("/media/usb", ScanRootKind::volume, std::nullopt, "USB", true, false, true, true,
                                     "ext4", "UUID-A");
  coordinator->startWatching(disk, Source::menu);
  queue.drain();
  disk.volumeUUID = "UUID-A";
  // Same path and same UUID: the list confirms the disk, and the runtime stays.
  coordinator->applyMountedVolumes({disk});
  EXPECT_EQ(coordinator->handles().size(), 1u);

  // Another disk now sits at the same path. The UUID is the only difference, so it alone must end
  // the old runtime, while the new disk is still listed as available.
  disk.volumeUUID = "UUID-B";
  coordinator->applyMountedVolumes({disk});
  EXPECT_TRUE(coordinator->handles().empty());
  queue.drain();
  EXPECT_EQ(actors[0]->count("abort: " + std::string(AppCoordinator::replacedMountReason)), 1);
  EXPECT_EQ(coordinator->availableVolumes().size(), 1u);
}

TEST_F(AppCoordinatorRuntimeTest, WakeAsksLiveRuntimesToCheckTheirRoot) {
  std::function<void()> wake;
  // The test keeps the callback so that it can play the wake itself. The function it returns is
  // the one that stops the subscription, and it clears the variable so the end can be seen.
  services.wakeSource = [&](std::function<void()> onWake) {
    wake = std::move(onWake);
    return std::function<void()>([&] { wake = nullptr; });
  };
  make().start();
  FakeVolumeActor& live = watch("/live");
  FakeVolumeActor& retained = watch("/retained");
  // This runtime becomes a snapshot without a watch, so the wake must pass it by.
  retainSnapshot(retained);
  ASSERT_TRUE(wake);
  wake();
  queue.drain();
  EXPECT_EQ(live.count("checkRootAvailability"), 1);
  EXPECT_EQ(retained.count("checkRootAvailability"), 0);
  // The stop function refers to a local variable of this test, so shutdown is run here, while that
  // variable still exists.
  coordinator->shutDown([] {});
  queue.drain();
  EXPECT_FALSE(wake) << "shutdown stops following wake";
}

}  // namespace
}  // namespace quorrel::testing

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

// Mount lists come from a real MountedVolumes over a listing the test sets.
TEST(AppCoordinatorMountWatchTest, FollowsMountListsUntilShutdown) {
  // The list and its mutex are shared with the listing function, which holds its own references
  // and can thus run at a late moment without depending on this scope.
  auto mounted = std::make_shared<std::vector<VolumeInfo>>();
  auto mutex = std::make_shared<std::mutex>();
  std::function<void()> mountChanged;
  // Atomic, because the monitor clears it from its own queue while the test reads it here.
  std::atomic<bool> observing = false;
  const auto disk = [](const std::string& path) {
    return VolumeInfo::make(path, ScanRootKind::volume, std::nullopt, path, true, false, false, true, "ext4",
                            std::nullopt);
  };
  *mounted = {disk("/")};
  auto volumes = MountedVolumes::make(
      [mounted, mutex](const ScanIOControl&) {
        std::lock_guard lock(*mutex);
        return *mounted;
      },
      [&](std::function<void()> onChange) -> MountedVolumes::StopObserving {
        // Keeping the callback lets the test announce a change whenever it likes.
        mountChanged = std::move(onChange);
        observing = true;
        return [&] { observing = false; };
      },
      Clock::system());
  MainQueue queue;
  NotificationCenter notifications;
  AppCoordinatorServices services;
  services.mainQueue = &queue;
  services.defaults = UserDefaults::open("mount-watch-test", {});
  services.notifications = &notifications;
  // A fixed reading keeps the memory state of the machine out of the test.
  services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
  services.mountedVolumes = volumes;
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();
  // The first list arrives from outside this thread, so a single drain could come too early; the
  // test waits for it with a limit.
  ASSERT_TRUE(queue.drainUntil([&] { return coordinator->availableVolumes().size() == 1; }, 10s));

  {
    // The lock ends with this block, before mountChanged() is called. Held any longer, it would
    // keep the listing function from reading the new list.
    std::lock_guard lock(*mutex);
    mounted->push_back(disk("/media/usb"));
  }
  mountChanged();
  ASSERT_TRUE(queue.drainUntil([&] { return coordinator->availableVolumes().size() == 2; }, 10s));

  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  queue.drain();
  EXPECT_TRUE(shutDown);
  // The monitor stops observing on its own queue.
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  // The loop ends when observing stops or after ten seconds, so a monitor that goes on fails the
  // check below and does not hang the test.
  while (observing && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(observing) << "shutdown stops the mount watch";
}

}  // namespace
}  // namespace quorrel::testing
