/*
 * Checks which completed scans the coordinator keeps in memory and which it lets go. Scans are
 * watched, given an access hour and turned into retained snapshots; then a lowered limit, memory
 * pressure, a timed memory check or a direct request asks for their release. What remains is read
 * from the coordinator's handles, and the fake actors tell with which reason they were aborted.
 * Most tests raise the limit to ten before they retain anything, so that building the scene
 * releases nothing by itself.
 */
#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

class AppCoordinatorRetentionTest : public CoordinatorFixture {
 protected:
  // Retained snapshots of each root, last used at the given hour of the test clock (none: never).
  void retainScans(const std::vector<std::pair<std::string, std::optional<int>>>& scans) {
    // The first pass gives the roots their access dates while they are still watched, and the
    // second turns them into snapshots. No root is therefore a retained scan while the date of
    // another is still to come.
    for (const auto& [root, hour] : scans) {
      FakeVolumeActor& actor = watch(root);
      retainedActors[root] = &actor;
      if (hour) {
        coordinator->noteScanAccessed(root, Clock::TimePoint(std::chrono::hours(*hour)));
      } else {
        retainedRootsWithoutAccess.push_back(root);
      }
    }
    for (const auto& [root, hour] : scans) {
      retainSnapshot(*retainedActors[root]);
    }
  }

  std::vector<std::string> remainingRoots() const {
    // The roots come in the order of the handles map, and the expected lists below are written in
    // path order to match.
    std::vector<std::string> roots;
    for (const auto& [root, handle] : coordinator->handles()) {
      roots.push_back(root);
    }
    return roots;
  }

  void setLimit(std::int64_t limit) {
    // The notification follows the write, so the limit check it sets off sees the new value; the
    // drain lets the releases finish.
    services.defaults->set(settings::maximumRetainedClosedScans.key, DefaultsValue(limit));
    notifications.post(std::string(settings_notifications::scanMemorySettingsChanged));
    queue.drain();
  }

  std::map<std::string, FakeVolumeActor*> retainedActors;
  std::vector<std::string> retainedRootsWithoutAccess;
};

TEST_F(AppCoordinatorRetentionTest, LimitReleasesTheLeastRecentlyUsedRetainedScans) {
  struct Case {
    std::string name;
    std::optional<std::int64_t> limit;  // none: the default
    std::vector<std::pair<std::string, std::optional<int>>> scans;
    std::vector<std::string> kept;
  };
  // With the default of two, hours 10, 11 and 12 lose /a and keep /b and /c. Two scans at hour 10
  // under a limit of one lose /a, so on a tie the path that sorts first goes. A scan without a
  // date counts as the oldest: /z goes although it sorts last. The values 11 and -1 do not stand
  // as limits and give the same result as the default.
  const std::vector<Case> cases{
      {"default limit of two", std::nullopt, {{"/a", 10}, {"/b", 11}, {"/c", 12}}, {"/b", "/c"}},
      {"limit zero", 0, {{"/a", 10}, {"/b", 11}}, {}},
      {"out of range acts as two", 11, {{"/a", 10}, {"/b", 11}, {"/c", 12}}, {"/b", "/c"}},
      {"negative acts as two", -1, {{"/a", 10}, {"/b", 11}, {"/c", 12}}, {"/b", "/c"}},
      {"equal dates by path", 1, {{"/b", 10}, {"/a", 10}}, {"/b"}},
      {"never used goes first", 2, {{"/a", 10}, {"/z", std::nullopt}, {"/b", 11}}, {"/a", "/b"}},
  };
  for (const Case& tested : cases) {
    // This also replaces the limit the previous case left behind.
    services.defaults->set(settings::maximumRetainedClosedScans.key, DefaultsValue(std::int64_t{10}));
    // The check of released actors below must see this case's actors only.
    actors.clear();
    make().start();
    retainScans(tested.scans);
    if (tested.limit) {
      setLimit(*tested.limit);
    } else {
      // Removing the value posts no notification, so the limit is enforced by a direct call.
      services.defaults->remove(settings::maximumRetainedClosedScans.key);
      coordinator->enforceRetainedScanLimit();
      queue.drain();
    }
    EXPECT_EQ(remainingRoots(), tested.kept) << tested.name;
    for (const auto& actor : actors) {
      // This must be counted before the shutDown() below, which shuts down the kept actors as
      // well.
      const bool released = actor->count("shutdown") == 1;
      if (released) {
        EXPECT_EQ(actor->count("abort: Completed scan was released from memory."), 1) << tested.name;
      }
    }
    coordinator->shutDown([] {});
    queue.drain();
  }
}

TEST_F(AppCoordinatorRetentionTest, BusyOrWatchedScansAreNeverReleased) {
  make().start();
  FakeVolumeActor& watched = watch("/watched");
  report(watched, VolumeTier::liveLocal, VolumeScanState::complete);
  FakeVolumeActor& recovering = watch("/recovering");
  report(recovering, VolumeTier::snapshot, VolumeScanState::complete, VolumeScanActivity::fullRecovery);
  // No report follows for this root, so its first scan is still running.
  watch("/scanning");
  FakeVolumeActor& duplicate = watch("/dup");
  retainSnapshot(duplicate);
  coordinator->duplicateAnalysisCoordinator().startAnalysis(emptyTree(), "/dup", 1, std::nullopt, {}, nullptr);
  for (const auto& root : {"/watched", "/recovering", "/scanning", "/dup"}) {
    // All four get the same early date, so it is their state and not a recent use that protects
    // them.
    coordinator->noteScanAccessed(root, Clock::TimePoint(1h));
  }

  setLimit(0);
  EXPECT_EQ(remainingRoots().size(), 4u);
  EXPECT_FALSE(coordinator->relieveScanMemory({ScanMemoryReliefTrigger::Kind::memoryPressureCritical, {}}));
  EXPECT_FALSE(coordinator->forgetScan("/scanning")) << "a running scan cannot be forgotten";
  EXPECT_FALSE(coordinator->forgetScan("/dup")) << "nor one whose duplicate analysis runs";

  coordinator->cancelDuplicateAnalysis("/dup");
  // The queue is not drained between the cancel and this call. The limit is still zero, so queued
  // work could release /dup first, and the relief would have nothing left to free.
  EXPECT_TRUE(coordinator->relieveScanMemory({ScanMemoryReliefTrigger::Kind::memoryPressureCritical, {}}));
  EXPECT_EQ(remainingRoots().size(), 3u);
  // A live, watched scan is spared by the limit and by pressure, yet it can be forgotten on direct
  // request.
  EXPECT_TRUE(coordinator->forgetScan("/watched"));
  queue.drain();
  EXPECT_EQ(watched.count("abort: Scan was forgotten to free memory."), 1);
}

TEST_F(AppCoordinatorRetentionTest, AScanKeptOnlyForItsDuplicateAnalysisGoesOnceTheAnalysisStops) {
  make().start();
  FakeVolumeActor& duplicate = watch("/dup");
  retainSnapshot(duplicate);
  coordinator->duplicateAnalysisCoordinator().startAnalysis(emptyTree(), "/dup", 1, std::nullopt, {}, nullptr);
  setLimit(0);
  ASSERT_TRUE(coordinator->handles().contains("/dup"));

  coordinator->cancelDuplicateAnalysis("/dup");
  queue.drain();
  EXPECT_FALSE(coordinator->handles().contains("/dup")) << "the limit is checked again when the analysis stops";
}

TEST_F(AppCoordinatorRetentionTest, PressureReleasesOneOrAllAndTheSettingTurnsReliefOff) {
  make().start();
  services.defaults->set(settings::maximumRetainedClosedScans.key, DefaultsValue(std::int64_t{10}));
  retainScans({{"/a", 1}, {"/b", 2}, {"/c", 3}, {"/d", 4}});
  const auto& governor = coordinator->scanMemoryGovernor();
  ASSERT_TRUE(governor);

  services.defaults->set(settings::automaticCompletedScanReleaseEnabled.key, DefaultsValue(false));
  governor->handlePressure(MemoryPressureLevel::critical);
  EXPECT_EQ(remainingRoots().size(), 4u);

  services.defaults->remove(settings::automaticCompletedScanReleaseEnabled.key);
  // A warning frees one scan, the oldest: /a from hour 1.
  governor->handlePressure(MemoryPressureLevel::warning);
  EXPECT_EQ(remainingRoots(), (std::vector<std::string>{"/b", "/c", "/d"}));
  // The test clock has not moved since the first warning, so this one falls within the pause.
  governor->handlePressure(MemoryPressureLevel::warning);
  EXPECT_EQ(remainingRoots().size(), 3u) << "one relief per five minutes on warnings";
  governor->handlePressure(MemoryPressureLevel::critical);
  EXPECT_TRUE(remainingRoots().empty()) << "critical pressure always acts";
}

TEST_F(AppCoordinatorRetentionTest, RetainedItemsListTheCandidatesOldestFirst) {
  make().start();
  services.defaults->set(settings::maximumRetainedClosedScans.key, DefaultsValue(std::int64_t{10}));
  // The newer scan is given first, so the expected order can only come from sorting by date.
  retainScans({{"/new", 5}, {"/old", 1}});
  watch("/open");
  const std::vector<RetainedScanMemoryItem> items = coordinator->retainedScanMemoryItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "/old");
  EXPECT_EQ(items[0].lastAccessedAt, Clock::TimePoint(1h));
  EXPECT_EQ(items[1].id, "/new");
  EXPECT_EQ(items[1].displayName, "Folder");
}

TEST_F(AppCoordinatorRetentionTest, GovernorChecksEveryMinuteAndRelievesHighMemory) {
  constexpr std::int64_t gib = std::int64_t{1} << 30;
  std::optional<ProcessMemorySnapshot> reading = ProcessMemorySnapshot{gib / 2, 8 * gib};
  // The reader captures the variable by reference, so the test can change the reading while the
  // governor runs.
  services.memoryReader = [&] { return reading; };
  services.defaults->set(settings::maximumRetainedClosedScans.key, DefaultsValue(std::int64_t{10}));
  make().start();
  retainScans({{"/a", 1}, {"/b", 2}});

  clock.advance(60s);
  queue.drain();
  EXPECT_EQ(remainingRoots().size(), 2u) << "below the threshold";
  // Usage goes from half a GiB to 2 GiB against the unchanged 8 GiB, which crosses the threshold.
  // The check at minute two releases /a, the one at minute three falls within the pause, and the
  // 300 seconds after that let /b go.
  reading->usedBytes = 2 * gib;
  clock.advance(60s);
  queue.drain();
  EXPECT_EQ(remainingRoots(), std::vector<std::string>{"/b"});
  clock.advance(60s);
  queue.drain();
  EXPECT_EQ(remainingRoots().size(), 1u) << "no second relief within five minutes";
  clock.advance(300s);
  queue.drain();
  EXPECT_TRUE(remainingRoots().empty());
}

}  // namespace
}  // namespace quorrel::testing
