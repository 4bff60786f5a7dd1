/*
 * Runs the baseline maintenance service against a temporary store with a hand-driven clock, its
 * own main queue and its own notification center. A pass deletes starting scans beyond the limits
 * in the settings and day-old temporary files, then announces what changed on the main queue.
 * Passes are queued, so a test first waits for them to finish and then drains the main queue to
 * see the announcements. Several tests start the service before they create files, because the
 * start-up clean-up would otherwise take them first.
 */
#include "Quorrel/savedscans/BaselineMaintenance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/savedscans/BaselineStoreTestSupport.h"
#include "Quorrel/savedscans/GrowthBaselineUpkeep.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::namesIn;
using testing::secondsSinceEpoch;

// The service is given this fixed moment as its "now", so ages of files are exact and do not
// depend on when the test runs.
const Timestamp kToday = secondsSinceEpoch(1'765'000'000);

class BaselineMaintenanceTest : public testing::PreferenceSessionTest {
 protected:
  void SetUp() override {
    PreferenceSession::configureAtLaunch(false, standard);
    // The tokens are kept as members so that both observers last as long as the fixture. They
    // share one list, which therefore also records the order of the two names.
    storageChanged = center.addObserver(std::string(BaselineStore::kStorageChangedNotification),
                                        [this](const Notification& posted) { announced.push_back(posted.name); });
    historyChanged = center.addObserver(std::string(BaselineStore::kHistoryChangedNotification),
                                        [this](const Notification& posted) { announced.push_back(posted.name); });
  }

  // Starts the service, as the app does at launch, and waits for its start-up clean-up.
  BaselineMaintenance& start() {
    maintenance = std::make_unique<BaselineMaintenance>(folder.store, clock, mainQueue, center, [] { return kToday; });
    waitForQueuedPasses();
    return *maintenance;
  }

  // Returns once the passes queued so far are done. Without it, a check that nothing was deleted
  // or announced could succeed merely because a pass had not run yet. It needs `maintenance` to be
  // set, so `start` has to come first.
  void waitForQueuedPasses() {
    Semaphore finished;
    maintenance->whenQueuedPassesFinish([&] { finished.signal(); });
    ASSERT_TRUE(finished.waitFor(10s));
  }

  // What the passes so far announced on the main queue.
  std::vector<std::string> announcements() {
    // Posts wait on the main queue until it is drained, so this has to follow
    // `waitForQueuedPasses` or a direct pass. The list is handed over and emptied, so each call
    // gives only what is new since the last one.
    mainQueue.drain();
    return std::exchange(announced, {});
  }

  // Makes a hidden temporary file as a save would name it: a dot, a stamp of 21 digits, an
  // identifier and the `.qrbase.tmp` ending. The stamp is the same for every file; the age is set
  // through the modification time, counted back from `kToday`.
  std::string temporary(std::string_view key, std::string_view uuid, std::chrono::hours age) {
    const std::string path = testing::BaselineStoreFolder::file(folder.location(key) + "/.000001765000000000000." +
                                                                std::string(uuid) + ".qrbase.tmp");
    testing::setModificationTime(path, kToday - age);
    return path;
  }

  testing::BaselineStoreFolder folder;
  ManualClock clock;
  MainQueue mainQueue;
  NotificationCenter center;
  std::vector<std::string> announced;
  NotificationObserverToken storageChanged;
  NotificationObserverToken historyChanged;
  // Declared last, so it is destroyed first, while the store, clock, queue and center it was given
  // still exist.
  std::unique_ptr<BaselineMaintenance> maintenance;
};

const std::string kStorage(BaselineStore::kStorageChangedNotification);
const std::string kHistory(BaselineStore::kHistoryChangedNotification);

// The settings and files have to be in place before `start`, since the start-up pass is the one
// under test. With a limit of 1 the older scan goes, and so does the 25-hour temporary, yet no
// announcement follows.
TEST_F(BaselineMaintenanceTest, StartUpPrunesByTheSettingsAndAnnouncesNothing) {
  standard->set(settings::baselineRetentionCount.key, std::int64_t{1});
  const std::string older = folder.baseline("path:/photos", kToday - 2h);
  const std::string newer = folder.baseline("path:/photos", kToday - 1h);
  const std::string stale = temporary("path:/photos", Uuid::random().text(), 25h);

  start();
  EXPECT_FALSE(std::filesystem::exists(older));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(newer));
  EXPECT_EQ(announcements(), std::vector<std::string>{});
}

// Both a limit of 1 and a stale temporary call for deletions here, so an unchanged folder can only
// come from the read-only mode.
TEST_F(BaselineMaintenanceTest, ReadOnlyModeDeletesNothingAndAnnouncesNothing) {
  standard->set(settings::safeModeEnabled.key, true);
  standard->set(settings::baselineRetentionCount.key, std::int64_t{1});
  folder.baseline("path:/photos", kToday - 2h, 5);
  folder.baseline("path:/photos", kToday - 1h, 5);
  temporary("path:/photos", Uuid::random().text(), 25h);
  const auto before = namesIn(folder.location("path:/photos"));

  auto result = start().runMaintenance();
  ASSERT_TRUE(result) << result.error().message();
  // Usage before and after is the same, 2 files of 5 bytes each, and both lists of removed files
  // are empty.
  EXPECT_EQ(*result, (BaselineStore::MaintenanceResult{{{2, 10}, {2, 10}, {}}, {}}));
  EXPECT_EQ(namesIn(folder.location("path:/photos")), before);
  EXPECT_EQ(announcements(), std::vector<std::string>{});
}

// 23 and 25 hours lie on either side of the one-day limit. The 48-hour file is old enough but has
// no UUID in its name, so it is left alone.
TEST_F(BaselineMaintenanceTest, RemovesTemporariesOnlyOnceADayOld) {
  start();
  const std::string recent = temporary("path:/photos", Uuid::random().text(), 23h);
  const std::string stale = temporary("path:/music", Uuid::random().text(), 25h);
  const std::string notOurs = temporary("path:/photos", "not-a-uuid", 48h);

  auto result = maintenance->runMaintenance();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->removedTemporaryURLs, std::vector{stale});
  EXPECT_TRUE(std::filesystem::exists(recent) && std::filesystem::exists(notOurs));
  // The music folder held nothing but the stale temporary; the photos folder still holds two files
  // and stays.
  EXPECT_EQ(namesIn(folder.store.baseDirectory()), std::vector<std::string>{"path__photos"})
      << "the emptied location folder goes";
  EXPECT_EQ(announcements(), std::vector{kStorage}) << "temporaries alone are no change of history";
}

// The scans are made after `start`, so the direct pass is the one that removes the older of them.
// A removed scan changes the history, so the second name follows the storage one.
TEST_F(BaselineMaintenanceTest, APassThatRemovesStartingScansAnnouncesTheHistoryToo) {
  start();
  standard->set(settings::baselineRetentionCount.key, std::int64_t{1});
  folder.baseline("path:/photos", kToday - 2h);
  folder.baseline("path:/photos", kToday - 1h);
  auto result = maintenance->runMaintenance();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->retention.removedURLs.size(), 1u);
  EXPECT_EQ(announcements(), (std::vector{kStorage, kHistory}));
}

// Passes are requested at 0, 100 and 300 ms, so the only one is due at 800 ms; 799 ms is still too
// early. The store is empty, and even so the pass announces the storage, which is what makes it
// countable here.
TEST_F(BaselineMaintenanceTest, QuickSchedulesLeadToOnePassHalfASecondAfterTheLast) {
  start();
  maintenance->scheduleMaintenance();
  clock.advance(100ms);
  maintenance->scheduleMaintenance();
  clock.advance(200ms);
  maintenance->scheduleMaintenance();
  clock.advance(499ms);
  waitForQueuedPasses();
  EXPECT_EQ(announcements(), std::vector<std::string>{});
  clock.advance(1ms);
  waitForQueuedPasses();
  EXPECT_EQ(announcements(), std::vector{kStorage});
  // No earlier request may still be pending: those of 0 and 100 ms would have come due long before
  // this.
  clock.advance(10s);
  waitForQueuedPasses();
  EXPECT_EQ(announcements(), std::vector<std::string>{});
}

// The limit setters know nothing of the service; the upkeep installs the hook that joins them. The
// fixture's `maintenance` stays null in this test, so waiting goes through the local keeper.
TEST_F(BaselineMaintenanceTest, TheUpkeepPointsTheLimitSettersAtItsKeeperUntilItGoes) {
  const std::string older = folder.baseline("path:/photos", kToday - 2h);
  const std::string newer = folder.baseline("path:/photos", kToday - 1h);
  const auto keeper = std::make_shared<BaselineMaintenance>(folder.store, clock, mainQueue, center, [] { return kToday; });
  const auto waitForKeeper = [&] {
    Semaphore finished;
    keeper->whenQueuedPassesFinish([&] { finished.signal(); });
    ASSERT_TRUE(finished.waitFor(10s));
  };
  auto upkeep = std::make_unique<GrowthBaselineUpkeep>(keeper);
  // The start-up pass finishes under the default limit of 10, which keeps both scans. The deletion
  // below is then due to the changed limit alone.
  waitForKeeper();

  SettingsStore::setBaselineRetentionCount(1, *standard);
  clock.advance(BaselineMaintenanceSchedule::kDelay);
  waitForKeeper();
  EXPECT_FALSE(std::filesystem::exists(older));
  EXPECT_TRUE(std::filesystem::exists(newer));

  // The keeper is still alive through its own pointer, so an empty clock shows that the hook was
  // removed, not that its target had gone.
  upkeep.reset();
  SettingsStore::setBaselineRetentionCount(2, *standard);
  EXPECT_EQ(clock.pendingTaskCount(), 0u) << "the hook went with the upkeep";
}

// The direct pass cancels the pending request. One second is past the half-second delay, so an
// uncancelled request would have added a second storage announcement.
TEST_F(BaselineMaintenanceTest, ADirectPassSupersedesAScheduledOne) {
  start();
  maintenance->scheduleMaintenance();
  ASSERT_TRUE(maintenance->runMaintenance());
  clock.advance(1s);
  waitForQueuedPasses();
  EXPECT_EQ(announcements(), std::vector{kStorage}) << "the direct pass's announcement only";
}

// The start-up pass has no caller to take its error, so it writes a log line; `runMaintenance`
// hands the same kind of error back. Capturing has to begin before `start`, and `start` waits for
// the pass, so the line is complete when it is read.
TEST_F(BaselineMaintenanceTest, FailuresAreRecordedOrReturnedAndAnnounceNothing) {
  testing::BaselineStoreFolder::file(folder.store.baseDirectory());  // not a folder: nothing can be listed
  ::testing::internal::CaptureStderr();
  start();
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("event=growth_retention_cleanup_failed family=posix code=20"), std::string::npos) << logged;

  auto result = maintenance->runMaintenance();
  ASSERT_FALSE(result);
  EXPECT_EQ(std::get<FileError>(result.error().payload).kind(), FileErrorCode::notADirectory);
  EXPECT_EQ(announcements(), std::vector<std::string>{});
}

// Only finished scans count as history. The music folder is empty afterwards and goes, while the
// photos folder is kept by its temporary file, whatever its age.
TEST_F(BaselineMaintenanceTest, RemovingTheHistoryLeavesTemporariesAndTheirFolders) {
  const std::string photo = folder.baseline("path:/photos", kToday);
  const std::string music = folder.baseline("path:/music", kToday);
  const std::string pending = temporary("path:/photos", Uuid::random().text(), 1h);
  auto removed = folder.store.removeAllBaselines();
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->size(), 2u);
  EXPECT_EQ(namesIn(folder.store.baseDirectory()), std::vector<std::string>{"path__photos"});
  EXPECT_TRUE(std::filesystem::exists(pending));
}

}  // namespace
}  // namespace quorrel
