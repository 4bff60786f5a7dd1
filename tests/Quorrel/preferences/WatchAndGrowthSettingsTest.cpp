/*
 * Checks how the watch, change log and baseline settings are read from and written to a
 * preferences store, and how a changed baseline limit reaches a delayed maintenance pass. Most
 * tests put a raw value under a key with `set`, which goes round the setters, so the rules for
 * reading and the rules for writing show up separately. `standard` is the session's store. The
 * growth maintenance hook is shared by the whole process, so the fixture clears it after each
 * test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/savedscans/BaselineMaintenanceSchedule.h"
#include "platform/dispatch/Semaphore.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

class WatchAndGrowthSettingsTest : public testing::PreferenceSessionTest {
 protected:
  // The limit setters call the hook only for the session's store, so the session has to be pointed
  // at `standard` before a test changes a limit.
  void SetUp() override { PreferenceSession::configureAtLaunch(false, standard); }
  void TearDown() override {
    // A test's hook refers to a schedule local to that test's body. Left in place, the next limit
    // change would call into a destroyed object.
    SettingsStore::setGrowthMaintenanceHook({});
    testing::PreferenceSessionTest::TearDown();
  }
};

TEST_F(WatchAndGrowthSettingsTest, AnEmptyStoreGivesEveryDefault) {
  const UserDefaults& store = *standard;
  EXPECT_TRUE(SettingsStore::watchFatigueWarningEnabled(store));
  EXPECT_EQ(SettingsStore::watchVisualizationMinimumInterval(store), 2.0);
  EXPECT_EQ(SettingsStore::watchVisualizationSampleCount(store), 30);
  EXPECT_TRUE(SettingsStore::watchVisualizationAdaptiveCadenceEnabled(store));
  EXPECT_EQ(SettingsStore::changeLogInterval(store), 1.0);
  EXPECT_EQ(SettingsStore::changeLogBufferSize(store), 30);
  EXPECT_FALSE(SettingsStore::automaticBaselineOnScanComplete(store));
  EXPECT_EQ(SettingsStore::baselineRetentionCount(store), 10);
  // 5 GiB: 5 x 1'073'741'824 bytes.
  EXPECT_EQ(SettingsStore::baselineStorageBudgetBytes(store), 5'368'709'120);
  EXPECT_EQ(SettingsStore::baselineMaximumAgeDays(store), 365);
  EXPECT_EQ(SettingsStore::baselineMaximumAge(store), std::chrono::seconds(365 * 86'400));
}

// Reading and writing treat a value outside the range differently: a stored 0.2 reads as the
// default 2.0, while the setter given 0.2 stores the lower bound 0.5.
TEST_F(WatchAndGrowthSettingsTest, ValidRangesReadTheDefaultButSettersClamp) {
  UserDefaults& store = *standard;
  store.set(settings::watchVisualizationMinimumInterval.key, 0.2);
  EXPECT_EQ(SettingsStore::watchVisualizationMinimumInterval(store), 2.0);
  SettingsStore::setWatchVisualizationMinimumInterval(0.2, store);
  EXPECT_EQ(store.doubleValue(settings::watchVisualizationMinimumInterval.key), 0.5);
  SettingsStore::setWatchVisualizationMinimumInterval(std::numeric_limits<double>::infinity(), store);
  EXPECT_EQ(store.doubleValue(settings::watchVisualizationMinimumInterval.key), 2.0);

  // The accepted counts are 1 to 50, so 0 and 51 are the nearest misses on either side. All three
  // read as the default 10, not as the nearest bound.
  for (std::int64_t stored : {0, -3, 51}) {
    store.set(settings::baselineRetentionCount.key, stored);
    EXPECT_EQ(SettingsStore::baselineRetentionCount(store), 10) << stored;
  }
  SettingsStore::setBaselineRetentionCount(0, store);
  EXPECT_EQ(store.integerValue(settings::baselineRetentionCount.key), 1);
  SettingsStore::setBaselineRetentionCount(99, store);
  EXPECT_EQ(store.integerValue(settings::baselineRetentionCount.key), 50);

  // One above the upper bound of 240: the read falls back to 30, the setter stores 240.
  store.set(settings::watchVisualizationSampleCount.key, 241);
  EXPECT_EQ(SettingsStore::watchVisualizationSampleCount(store), 30);
  SettingsStore::setWatchVisualizationSampleCount(241, store);
  EXPECT_EQ(store.integerValue(settings::watchVisualizationSampleCount.key), 240);

  // A value of the wrong type counts as unusable and reads as the default; the text is not parsed.
  store.set(settings::baselineStorageBudgetBytes.key, "5 GiB");
  EXPECT_EQ(SettingsStore::baselineStorageBudgetBytes(store), 5'368'709'120);
  // 512 MiB is 536'870'912 bytes, below the minimum of 1 GiB, so the setter raises it to
  // 1'073'741'824.
  SettingsStore::setBaselineStorageBudgetBytes(512 * 1'048'576, store);
  EXPECT_EQ(store.integerValue(settings::baselineStorageBudgetBytes.key), 1'073'741'824);
}

// Unlike the settings above, these two are clamped on reading as well: a stored 5 reads as 2.0 and
// a stored 0 as 0.1, not as the default 1.0.
TEST_F(WatchAndGrowthSettingsTest, TheChangeLogClampsOnReading) {
  UserDefaults& store = *standard;
  store.set(settings::changeLogInterval.key, 5);
  EXPECT_EQ(SettingsStore::changeLogInterval(store), 2.0);
  store.set(settings::changeLogInterval.key, 0);
  EXPECT_EQ(SettingsStore::changeLogInterval(store), 0.1);
  // NaN compares false with both bounds, so a plain clamp could let it through; it has to be
  // caught separately and becomes the default.
  store.set(settings::changeLogInterval.key, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(SettingsStore::changeLogInterval(store), 1.0) << "a NaN interval would stop the refreshes";
  store.set(settings::changeLogBufferSize.key, 3);
  EXPECT_EQ(SettingsStore::changeLogBufferSize(store), 10);

  // Listening starts only here, so the raw writes above cannot be counted; the one notification
  // belongs to the setter call below.
  testing::PostedNotifications posted({settings_notifications::changeLogSettingsChanged});
  SettingsStore::setChangeLogBufferSize(5000, store);
  EXPECT_EQ(store.integerValue(settings::changeLogBufferSize.key), 1000);
  EXPECT_EQ(posted.posted.size(), 1u);
}

// Valid ages form a fixed set rather than a range. 60 and 31 are not in it, and both become 365
// instead of moving to a nearby count, when read and when set alike.
TEST_F(WatchAndGrowthSettingsTest, TheMaximumAgeIsOneOfTheOfferedDayCounts) {
  UserDefaults& store = *standard;
  store.set(settings::baselineMaximumAgeDaysKey, 60);
  EXPECT_EQ(SettingsStore::baselineMaximumAgeDays(store), 365);
  store.set(settings::baselineMaximumAgeDaysKey, 0);
  EXPECT_EQ(SettingsStore::baselineMaximumAgeDays(store), 0);
  EXPECT_EQ(SettingsStore::baselineMaximumAge(store), std::nullopt) << "0 days: no age limit";
  SettingsStore::setBaselineMaximumAgeDays(31, store);
  EXPECT_EQ(store.integerValue(settings::baselineMaximumAgeDaysKey), 365);
  SettingsStore::setBaselineMaximumAgeDays(1825, store);
  EXPECT_EQ(SettingsStore::baselineMaximumAge(store), std::chrono::seconds(1825 * 86'400));
}

// The changes fall at 0, 200 and 400 ms. The pass is due 500 ms after the last one, so nothing has
// run at 899 ms and it runs at 900 ms.
TEST_F(WatchAndGrowthSettingsTest, QuickLimitChangesLeadToOneMaintenancePassAfterTheLast) {
  ManualClock clock;
  std::atomic<int> passes = 0;
  Semaphore passed;
  // Declared after the clock, the counter and the semaphore, so it is destroyed before the things
  // it refers to.
  BaselineMaintenanceSchedule schedule(clock, [&] {
    ++passes;
    passed.signal();
  });
  SettingsStore::setGrowthMaintenanceHook([&] { schedule.scheduleMaintenance(); });

  SettingsStore::setBaselineRetentionCount(5, *standard);
  clock.advance(200ms);
  SettingsStore::setBaselineStorageBudgetBytes(2 * 1'073'741'824LL, *standard);
  clock.advance(200ms);
  SettingsStore::setBaselineMaximumAgeDays(90, *standard);
  clock.advance(499ms);
  EXPECT_EQ(passes, 0) << "each change restarts the half second";
  clock.advance(1ms);
  // Advancing the clock does not promise that the pass has finished on this thread, hence the wait
  // before the counter is read again.
  ASSERT_TRUE(passed.waitFor(10s));
  clock.advance(10s);
  EXPECT_EQ(passes, 1);

  // The value is still written and clamped as usual in another store; only the hook is left out,
  // which the empty clock shows.
  auto other = folder.open("ca.norrick.Quorrel.other");
  SettingsStore::setBaselineRetentionCount(7, *other);
  EXPECT_EQ(other->integerValue(settings::baselineRetentionCount.key), 7);
  EXPECT_EQ(clock.pendingTaskCount(), 0u) << "a store other than the session's schedules nothing";
}

}  // namespace
}  // namespace quorrel
