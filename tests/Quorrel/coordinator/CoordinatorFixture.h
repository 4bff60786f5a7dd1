/*
 * Builds an AppCoordinator from fakes and recorders and drives it step by step on a queue the test
 * owns. The constructor only fills `services`, which a derived fixture or a test may still change
 * before make() builds the coordinator from them. watch() and grant() go through `coordinator`, so
 * make() must come first. Helpers such as watch() and report() drain the queue before they return,
 * so their effects can be checked at once, while duplicate runs stay parked until released.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"
#include "tests/Quorrel/coordinator/FakeVolumeActor.h"

namespace quorrel::testing {

// Joins the two texts so that a test compares one string per notice: title `A` with body `B` is
// kept as `A | B`.
class RecordingNotifier final : public WatchFatigueNotifying {
 public:
  void notify(const std::string& title, const std::string& body) override { posted.push_back(title + " | " + body); }
  std::vector<std::string> posted;
};

// A coordinator on a main queue the test drains, a manual clock, settings in memory, and fake
// volume actors that the test reaches through `actors` in creation order.
class CoordinatorFixture : public ::testing::Test {
 protected:
  // The body runs after all members are built, so it can hand out the addresses of `queue`,
  // `clock` and `notifications` although they are declared further down. The closures keep `this`,
  // so they must not be called once the fixture is gone.
  CoordinatorFixture() {
    services.mainQueue = &queue;
    services.clock = &clock;
    services.defaults = UserDefaults::open("coordinator-test", {});
    services.makeVolumeActor = [this](VolumeActorConfiguration configuration) {
      auto actor = std::make_shared<FakeVolumeActor>(std::move(configuration));
      // Shared with the fixture, so an actor can still be inspected after the coordinator has let
      // go of it.
      actors.push_back(actor);
      return actor;
    };
    // Reads the member on each call instead of a copy, so a test can flip `readOnlyMode` later.
    services.isReadOnlyModeEnabled = [this] { return readOnlyMode; };
    services.securityScopeAccess = std::make_shared<SecurityScopeAccessController>(resources.api());
    services.authorizedRootStore = std::make_shared<AuthorizedRootStore>(
        services.defaults, AuthorizedRootBookmarkWorker(grantResources.api()), queue);
    // No memory reading and a normal pressure level keep the outcome independent of the machine
    // that runs the tests.
    services.memoryReader = [] { return std::optional<ProcessMemorySnapshot>(); };
    services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
    services.watchFatigueNotifier = notifier;
    services.notifications = &notifications;
    services.recordAnalytics = [this](const AnalyticsEvent::ScanStarted& event) { analytics.push_back(event); };
    DuplicateAnalysisCoordinator::Runners duplicateRunners;
    // Stands in for the analysis: the result lists the root paths in the order given and leaves
    // its other fields at their defaults.
    duplicateRunners.multiRoot = [this](const std::vector<DuplicateAnalysisRootSnapshot>& roots,
                                        const DuplicateAnalysisConfiguration&,
                                        const DuplicateAnalysisCoordinator::ProgressHandler&, std::stop_token) {
      DuplicateAnalysisResult result;
      for (const DuplicateAnalysisRootSnapshot& root : roots) {
        result.rootPaths.push_back(root.rootPath);
      }
      // Must come before the return, which moves `result` away together with its paths.
      duplicateRunRoots.push_back(result.rootPaths);
      return std::expected<DuplicateAnalysisResult, DuplicateAnalysisError>(std::move(result));
    };
    // Captures a copy of the closure because the local `duplicateRunners` is moved from below and
    // gone when the constructor ends. One root becomes a list of one, so both kinds of run are
    // recorded in the same way.
    duplicateRunners.single = [multiRoot = duplicateRunners.multiRoot](
                                  const IndexNode& root, const std::string& rootPath,
                                  const DuplicateAnalysisConfiguration& configuration,
                                  const DuplicateAnalysisCoordinator::ProgressHandler& progress, std::stop_token stop) {
      return multiRoot({{rootPath, root}}, configuration, progress, std::move(stop));
    };
    duplicateRunners.executor = [this](Task run) { heldDuplicateRuns.push_back(std::move(run)); };
    services.duplicateAnalysis = DuplicateAnalysisCoordinator::make(queue, clock, std::move(duplicateRunners));
  }

  ~CoordinatorFixture() override {
    // Covers a test that never called make() and a derived destructor, such as
    // CrashLoopCoordinatorFixture's, that has already shut the coordinator down.
    if (coordinator && !coordinator->isShuttingDown()) {
      coordinator->shutDown([] {});
      queue.drain();
    }
    // A bookmark pass still running answers on `queue`, which must outlive it.
    EXPECT_TRUE(queue.drainUntil([&] { return !services.authorizedRootStore || !services.authorizedRootStore->hasWorkInFlight(); },
                                 std::chrono::seconds(20)))
        << "a bookmark pass never answered";
  }

  // The returned reference is valid while `coordinator` holds this instance; a second call
  // replaces it.
  AppCoordinator& make() {
    coordinator = AppCoordinator::make(services);
    return *coordinator;
  }

  static VolumeInfo localFolder(const std::string& path, const std::string& name = "Folder") {
    return VolumeInfo::make(path, ScanRootKind::directory, "/", name, true, false, false, true, "ext4", std::nullopt);
  }

  // Starts Watch on a local folder and lets its actor answer the first status fetch.
  FakeVolumeActor& watch(const std::string& path, const std::string& name = "Folder") {
    coordinator->startWatching(localFolder(path, name), AnalyticsEvent::ScanSource::menu);
    queue.drain();
    // Takes the newest actor as the one for `path`, so the call must have created one: watch a
    // location that has no actor yet.
    return *actors.back();
  }

  // The actor reports `scanState` on `tier`, announced by a newer status revision.
  void report(FakeVolumeActor& actor, VolumeTier tier, VolumeScanState scanState,
              std::optional<VolumeScanActivity> activity = std::nullopt) {
    VolumeStatusPresentationSnapshot& snapshot = actor.snapshot;
    snapshot.scanStatus.tier = tier;
    snapshot.scanStatus.scanState = scanState;
    // Any state but scanning marks the initial scan complete, even idle. For a rescan, which is
    // scanning with a complete initial scan, set the snapshot by hand.
    snapshot.scanStatus.initialScanState =
        scanState == VolumeScanState::scanning ? VolumeScanState::scanning : VolumeScanState::complete;
    snapshot.scanStatus.scanActivity = activity;
    ++snapshot.revision;
    ++snapshot.statusRevision;
    // Sent after the snapshot is filled in, because the notice carries only revisions and
    // availability, not the scan state itself.
    actor.notify(snapshot.revision, snapshot.statusRevision, snapshot.isAvailable);
    queue.drain();
  }

  // Grants each location through the store, as the chooser would, and applies the grants.
  void grant(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      bool added = false;
      services.authorizedRootStore->add(path, {}, [&](auto) { added = true; });
      // A failed ASSERT leaves only this helper; the calling test goes on with the failure
      // recorded.
      ASSERT_TRUE(queue.drainUntil([&] { return added; }, std::chrono::seconds(20))) << path;
    }
    bool refreshed = false;
    coordinator->refreshAuthorizedRootsAndWait([&] { refreshed = true; });
    ASSERT_TRUE(queue.drainUntil([&] { return refreshed; }, std::chrono::seconds(20)));
  }

  // Lets every duplicate run started so far read and finish.
  void finishDuplicateRuns() {
    // Takes the whole list before running it, so a run that starts another one appends to the new,
    // empty list instead of changing the one being looped over. The new run waits for the next
    // call.
    for (Task& run : std::exchange(heldDuplicateRuns, {})) {
      run();
    }
    queue.drain();
  }

  static IndexNode emptyTree(const std::string& name = "root") {
    return IndexNode(name, 0, Timestamp{}, NodeKind::directory, std::nullopt);
  }

  static ScanProgress progressWithFiles(std::int64_t files) {
    ScanProgress progress;
    progress.filesSeen = files;
    return progress;
  }

  // A scan whose viewer is closed: completed, Watch off.
  void retainSnapshot(FakeVolumeActor& actor) { report(actor, VolumeTier::snapshot, VolumeScanState::complete); }

  // Members are destroyed in reverse order, so `coordinator` is released first and `queue`, which
  // the services point to, goes last. Keep that order when adding members.
  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  FakeResourceAPI resources;       // the leases' access
  FakeResourceAPI grantResources;  // the grants' bookmarks
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::vector<AnalyticsEvent::ScanStarted> analytics;
  bool readOnlyMode = false;
  AppCoordinatorServices services;
  std::vector<std::shared_ptr<FakeVolumeActor>> actors;
  std::vector<Task> heldDuplicateRuns;  // duplicate runs wait here until finishDuplicateRuns()
  // One entry for each run carried out, holding its root paths in order.
  std::vector<std::vector<std::string>> duplicateRunRoots;
  // Null until make() is called.
  std::shared_ptr<AppCoordinator> coordinator;
};

}  // namespace quorrel::testing
