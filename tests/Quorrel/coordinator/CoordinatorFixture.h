#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"
#include "tests/Quorrel/coordinator/FakeVolumeActor.h"

namespace quorrel::testing {

class RecordingNotifier final : public WatchFatigueNotifying {
 public:
  void notify(const std::string& title, const std::string& body) override { posted.push_back(title + " | " + body); }
  std::vector<std::string> posted;
};

// A coordinator on a main queue the test drains, a manual clock, settings in memory, and fake
// volume actors that the test reaches through `actors` in creation order.
class CoordinatorFixture : public ::testing::Test {
 protected:
  CoordinatorFixture() {
    services.mainQueue = &queue;
    services.clock = &clock;
    services.defaults = UserDefaults::open("coordinator-test", {});
    services.makeVolumeActor = [this](VolumeActorConfiguration configuration) {
      auto actor = std::make_shared<FakeVolumeActor>(std::move(configuration));
      actors.push_back(actor);
      return actor;
    };
    services.isReadOnlyModeEnabled = [this] { return readOnlyMode; };
    services.securityScopeAccess = std::make_shared<SecurityScopeAccessController>(resources.api());
    services.memoryReader = [] { return std::optional<ProcessMemorySnapshot>(); };
    services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
    services.watchFatigueNotifier = notifier;
    services.notifications = &notifications;
    services.recordAnalytics = [this](const AnalyticsEvent::ScanStarted& event) { analytics.push_back(event); };
  }

  ~CoordinatorFixture() override {
    if (coordinator && !coordinator->isShuttingDown()) {
      coordinator->shutDown([] {});
      queue.drain();
    }
  }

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
    return *actors.back();
  }

  // The actor reports `scanState` on `tier`, announced by a newer status revision.
  void report(FakeVolumeActor& actor, const std::string& tier, const std::string& scanState,
              std::optional<std::string> activity = std::nullopt) {
    VolumeStatusPresentationSnapshot& snapshot = actor.snapshot;
    snapshot.scanStatus.tier = tier;
    snapshot.scanStatus.scanState = scanState;
    snapshot.scanStatus.initialScanState = scanState == "scanning" ? "scanning" : "complete";
    snapshot.scanStatus.scanActivity = std::move(activity);
    ++snapshot.revision;
    ++snapshot.statusRevision;
    actor.notify(snapshot.revision, snapshot.statusRevision, snapshot.isAvailable);
    queue.drain();
  }

  static ScanProgress progressWithFiles(std::int64_t files) {
    ScanProgress progress;
    progress.filesSeen = files;
    return progress;
  }

  // A scan whose viewer is closed: completed, Watch off.
  void retainSnapshot(FakeVolumeActor& actor) { report(actor, "snapshot", "complete"); }

  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  FakeResourceAPI resources;
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::vector<AnalyticsEvent::ScanStarted> analytics;
  bool readOnlyMode = false;
  AppCoordinatorServices services;
  std::vector<std::shared_ptr<FakeVolumeActor>> actors;
  std::shared_ptr<AppCoordinator> coordinator;
};

}  // namespace quorrel::testing
