/*
 * Tests two followers of the coordinator's scans: the memory timeline, which marks scan starts and
 * ends while diagnostics are on, and the fatigue warning, which looks at full rescans per root.
 * Timeline tests switch collection through the stored setting, report statuses and read the open
 * scans and tick counts. Fatigue tests push counts into the fake actor's sink and move the
 * fixture's clock by hand. Both depend on the handle: once a scan is released, it is no longer
 * open on the timeline and its root is no longer fatigued.
 */
#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

class AppCoordinatorTimelineTest : public CoordinatorFixture {
 protected:
  // The value is stored before the notification is posted, because the notification carries no
  // value and its receiver has to read the setting. The drain lets that take effect before the
  // test goes on.
  void setDiagnostics(bool enabled) {
    services.defaults->set(settings::debugDiagnosticsEnabled.key, DefaultsValue(enabled));
    notifications.post(std::string(settings_notifications::debugSettingsChanged));
    queue.drain();
  }
};

TEST_F(AppCoordinatorTimelineTest, CollectionFollowsTheSettingAndMarksActiveScans) {
  make().start();
  EXPECT_FALSE(coordinator->memoryTimeline().controller().isCollectionEnabled()) << "absent means off";
  FakeVolumeActor& scanning = watch("/scanning");
  FakeVolumeActor& done = watch("/done");
  report(done, VolumeTier::liveLocal, VolumeScanState::complete);

  setDiagnostics(true);
  const MemoryTimelineController& timeline = coordinator->memoryTimeline().controller();
  ASSERT_TRUE(timeline.isCollectionEnabled());
  // Collection starts in the middle of a scan and must pick up what is already running. "/done"
  // finished earlier, so only the first actor's identifier is open.
  EXPECT_EQ(timeline.openScans(), (std::unordered_set<std::string>{coordinator->memoryTimeline().memoryTimelineScanID(actors[0])}));

  report(scanning, VolumeTier::liveLocal, VolumeScanState::complete);
  EXPECT_TRUE(timeline.openScans().empty());
  EXPECT_EQ(timeline.scanEndTicks(), 1);
  report(done, VolumeTier::liveLocal, VolumeScanState::complete, VolumeScanActivity::fullRecovery);
  // A recovery on a finished root opens a scan again, so it leaves a start mark of its own.
  EXPECT_EQ(timeline.scanStartTicks(), 1);

  coordinator->releaseScan("/done", "gone", false, false);
  EXPECT_TRUE(timeline.openScans().empty()) << "a released scan ends on the timeline";
  setDiagnostics(false);
  EXPECT_FALSE(timeline.isCollectionEnabled());
  // Turning collection off also discards the marks: the count was 1 before.
  EXPECT_EQ(timeline.scanStartTicks(), 0);
}

TEST_F(AppCoordinatorTimelineTest, ActorsKeepTheirTimelineIdentifierUntilTheirHandleGoes) {
  make().start();
  watch("/data");
  const std::string first = coordinator->memoryTimeline().memoryTimelineScanID(actors[0]);
  EXPECT_EQ(coordinator->memoryTimeline().memoryTimelineScanID(actors[0]), first);
  coordinator->releaseScan("/data", "gone", false, false);
  // The fixture still holds the actor, so the same object is asked again and gets a new
  // identifier.
  EXPECT_NE(coordinator->memoryTimeline().memoryTimelineScanID(actors[0]), first) << "forgotten with the handle, collection off";
}

TEST_F(AppCoordinatorTimelineTest, StatusesMapToTimelineStates) {
  struct Case {
    std::optional<VolumeScanActivity> activity;
    VolumeScanState scanState;
    VolumeScanState initialScanState;
    bool isAvailable;
    std::optional<CompletenessScanLifecycle> expected;
  };
  // The order of the checks matters. An unavailable actor is failed even during a recovery, and a
  // running activity is in progress even when the scan is complete. Otherwise the scan state
  // decides, and an abort also looks at the initial scan: aborted after a complete one stays
  // complete, aborted with the initial one is aborted, and aborted while the initial one still
  // reads scanning is failed. Idle has no timeline state.
  const std::vector<Case> cases{
      {VolumeScanActivity::fullRecovery, VolumeScanState::scanning, VolumeScanState::complete, false, CompletenessScanLifecycle::failed},
      {VolumeScanActivity::targetedRecovery, VolumeScanState::complete, VolumeScanState::complete, true, CompletenessScanLifecycle::inProgress},
      {std::nullopt, VolumeScanState::scanning, VolumeScanState::scanning, true, CompletenessScanLifecycle::inProgress},
      {std::nullopt, VolumeScanState::aborted, VolumeScanState::complete, true, CompletenessScanLifecycle::complete},
      {std::nullopt, VolumeScanState::aborted, VolumeScanState::aborted, true, CompletenessScanLifecycle::aborted},
      {std::nullopt, VolumeScanState::idle, VolumeScanState::idle, true, std::nullopt},
      {std::nullopt, VolumeScanState::complete, VolumeScanState::scanning, true, CompletenessScanLifecycle::complete},
      {std::nullopt, VolumeScanState::aborted, VolumeScanState::scanning, true, CompletenessScanLifecycle::failed},
  };
  for (const Case& tested : cases) {
    VolumeActorScanStatus status;
    status.scanActivity = tested.activity;
    status.scanState = tested.scanState;
    status.initialScanState = tested.initialScanState;
    EXPECT_EQ(CoordinatorMemoryTimeline::memoryTimelineLifecycle(status, tested.isAvailable), tested.expected)
        << rawValue(tested.scanState) << "/" << rawValue(tested.initialScanState);
  }
}

class AppCoordinatorFatigueTest : public CoordinatorFixture {};

TEST_F(AppCoordinatorFatigueTest, WarnsOncePerRootAfterThreeHoursOfRepeatedFullRescans) {
  make().start();
  FakeVolumeActor& actor = watch("/data", "Data");
  // Watching a root must install this sink, as the counts below reach the coordinator through it.
  ASSERT_TRUE(actor.fullRescanSink);
  const auto rescans = [&](std::int64_t count) {
    actor.fullRescanSink(count);
    queue.drain();
  };
  clock.advance(2h);
  rescans(1);
  rescans(2);
  rescans(3);
  EXPECT_TRUE(notifier->posted.empty()) << "too early after launch";
  EXPECT_FALSE(coordinator->watchFatigue().isWatchFatigued("/data"));
  clock.advance(1h);
  // No new count has arrived since the clock moved, so fatigue is worked out from the stored count
  // and the current time when asked.
  EXPECT_TRUE(coordinator->watchFatigue().isWatchFatigued("/data"));
  rescans(3);
  rescans(4);
  ASSERT_EQ(notifier->posted.size(), 1u);
  EXPECT_EQ(notifier->posted[0], "Quorrel is still watching this disk | Watch has been re-checking \"Data\" a lot. "
                                 "That can use extra energy and slow things down. If you don't need live updates, you "
                                 "can turn Watch off in Quorrel.");
  // Each report replaces the one before: the stored value is the latest count, 4, not the sum of
  // the calls.
  EXPECT_EQ(coordinator->watchFatigue().watchFullRescanCounts().at("/data"), 4);

  coordinator->releaseScan("/data", "gone", false, false);
  EXPECT_FALSE(coordinator->watchFatigue().isWatchFatigued("/data")) << "no handle, whatever the count";
  FakeVolumeActor& again = watch("/data", "Data");
  // A new actor with an even higher count posts nothing, because the warning is remembered by root
  // and outlives the handle.
  again.fullRescanSink(9);
  queue.drain();
  EXPECT_EQ(notifier->posted.size(), 1u) << "once per launch";
}

TEST_F(AppCoordinatorFatigueTest, OnlyWatchingRootsTireAndTheSettingSilencesTheWarning) {
  services.defaults->set(settings::watchFatigueWarningEnabled.key, DefaultsValue(false));
  make().start();
  // The clock moves before the root is watched, and the root still counts as fatigued below. The
  // three hours therefore run from launch, not from the start of the watch.
  clock.advance(3h);
  FakeVolumeActor& quiet = watch("/quiet");
  quiet.fullRescanSink(5);
  queue.drain();
  // The setting silences only the notification; the root is still judged fatigued.
  EXPECT_TRUE(coordinator->watchFatigue().isWatchFatigued("/quiet"));
  EXPECT_TRUE(notifier->posted.empty());
  // A silenced warning is not remembered: once the setting is back on, the next count posts it.
  services.defaults->set(settings::watchFatigueWarningEnabled.key, DefaultsValue(true));
  quiet.fullRescanSink(6);
  queue.drain();
  EXPECT_EQ(notifier->posted.size(), 1u);

  FakeVolumeActor& degraded = watch("/degraded");
  degraded.snapshot.scanStatus.degradationReason = "events lost";
  // With a degradation reason, the snapshot tier turns the watch state from watching to degraded.
  report(degraded, VolumeTier::snapshot, VolumeScanState::complete);
  FakeVolumeActor& stopped = watch("/stopped");
  coordinator->markHandleStatus("/stopped", std::nullopt);
  for (FakeVolumeActor* actor : {&degraded, &stopped}) {
    // The same count was enough for "/quiet", so only the watch state can explain why these two
    // roots are not fatigued.
    actor->fullRescanSink(5);
  }
  queue.drain();
  EXPECT_FALSE(coordinator->watchFatigue().isWatchFatigued("/degraded"));
  EXPECT_FALSE(coordinator->watchFatigue().isWatchFatigued("/stopped"));
}

}  // namespace
}  // namespace quorrel::testing
