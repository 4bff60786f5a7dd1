/*
 * Checks the model behind the Growth history settings, with a fake storage that gives set answers
 * and counts calls. Listing and deleting run in the background and report through the main queue,
 * so the tests drain that queue until the state they wait for shows up. They cover the two ways in
 * which changes are blocked, the texts for usage and limits, and what a delete shows and announces
 * when it works or fails.
 */
#include "Quorrel/settings/GrowthSettingsModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/format/ByteCountFormatter.h"
#include "tests/Quorrel/BackgroundWork.h"

namespace quorrel {
namespace {

using Usage = BaselineStore::StorageUsage;

// A starting-scan store that answers what the test says and counts its calls.
struct FakeGrowthStorage {
  // An empty usage stands for a listing that failed, and an empty deleted for a failed delete.
  std::optional<Usage> usage = Usage{.baselineCount = 2, .totalBytes = 2'000'000};
  std::optional<std::size_t> deleted = 2;
  int usageCalls = 0;
  int deleteCalls = 0;

  // The functions hold a pointer to this object and read its fields when called, so a test can
  // change an answer after the model is made. The fake must therefore stay in place for as long as
  // the functions are in use.
  GrowthHistoryStorage storage() {
    return {.usage =
                [this] {
                  ++usageCalls;
                  return usage;
                },
            .cleanUp = [this] { return usage; },
            .deleteAll =
                [this] {
                  ++deleteCalls;
                  return deleted;
                }};
  }
};

class GrowthSettingsModelTest : public testing::SettingsDefaultsTest {
 protected:
  // Settles the background work while the queue and the fake it uses still exist, as members are
  // destroyed after this.
  void TearDown() override { settleBackgroundWork(queue); }

  std::shared_ptr<GrowthSettingsModel> makeModel(bool recovery = false) {
    auto model = GrowthSettingsModel::make(
        {.defaults = defaults, .isRecoverySession = recovery, .storage = fake.storage(), .mainQueue = queue});
    // A new model lists its usage by itself. Waiting for either a result or an error gives the
    // tests a known start, and keeps that first listing out of later call counts.
    waitFor([&model] { return model->storageUsage() || model->storageErrorMessage(); });
    return model;
  }

  // Runs the queue until the background answer the test waits for has arrived.
  void waitFor(const std::function<bool()>& arrived) {
    ASSERT_TRUE(queue.drainUntil(arrived, std::chrono::seconds(20)));
  }

  MainQueue queue;
  FakeGrowthStorage fake;
  testing::PostedNotifications posted{
      {BaselineStore::kStorageChangedNotification, BaselineStore::kHistoryChangedNotification}};
};

TEST_F(GrowthSettingsModelTest, ARecoverySessionStaysBlockedAfterRestoreDefaults) {
  SettingsStore::setSafeModeEnabled(true, *defaults);
  const auto model = makeModel(true);
  // This resets the stored Read-Only switch, but the recovery flag was handed to the model when it
  // was made and goes on blocking.
  SettingsStore::restoreDefaults(*defaults);
  EXPECT_TRUE(model->isBlocked());
  EXPECT_EQ(model->help("Delete"), model->blockedText());
  EXPECT_TRUE(model->blockedText().starts_with("Recovery Mode prevents changes to Growth history."));
  model->setRetentionCount(20);
  model->deleteAllHistory();
  // Gives a delete that had wrongly been started the time to reach the fake; otherwise a count of
  // zero would prove little.
  settleBackgroundWork(queue);
  EXPECT_EQ(defaults->integerValue(settings::baselineRetentionCount.key), std::nullopt);
  EXPECT_EQ(fake.deleteCalls, 0);
  EXPECT_FALSE(model->canCleanUp() || model->canDeleteAll());
}

TEST_F(GrowthSettingsModelTest, ReadOnlyModeTurnedOnWhileShownBlocksAtOnce) {
  const auto model = makeModel();
  int changes = 0;
  const auto token = model->changed.subscribe([&changes] { ++changes; });
  EXPECT_TRUE(model->canDeleteAll());
  SettingsStore::setSafeModeEnabled(true, *defaults);
  // The change arrives inside the setter's call: the queue is not drained in between.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(model->blockedText().starts_with("Read-Only Mode prevents changes to Growth history."));
  EXPECT_EQ(model->deleteAllHelp(), model->blockedText());
  model->deleteAllHistory();
  settleBackgroundWork(queue);
  EXPECT_EQ(fake.deleteCalls, 0);
}

TEST_F(GrowthSettingsModelTest, UsageTextsAndTheDeleteButtonFollowTheCount) {
  std::vector<BaselineStorageEntry> huge(2);
  // The largest 64-bit value plus 5 would overflow, so the sum has to stop at the maximum.
  huge[0].fileSize = std::numeric_limits<std::int64_t>::max();
  huge[1].fileSize = 5;
  struct Case {
    Usage usage;
    std::string text;
    bool canDelete;
  };
  // With no scans there is nothing to delete, so the button is off. 1,500 bytes are shown rounded
  // as 2 KB, and a count of one takes the singular.
  for (const Case& entry : std::vector<Case>{
           {{0, 0}, "Zero KB in 0 starting scans", false},
           {{1, 1'500}, "2 KB in 1 starting scan", true},
           {Usage::of(huge), formatFileByteCount(std::numeric_limits<std::int64_t>::max()) + " in 2 starting scans",
            true},
       }) {
    fake.usage = entry.usage;
    const auto model = makeModel();
    EXPECT_EQ(model->storageUsageText(), entry.text);
    EXPECT_EQ(model->canDeleteAll(), entry.canDelete) << entry.text;
  }
  EXPECT_EQ(fake.usage->totalBytes, std::numeric_limits<std::int64_t>::max()) << "the sum saturates";
}

TEST_F(GrowthSettingsModelTest, StoredLimitsReadAsTheControlsShowThem) {
  // This is 1.5 GiB, and the control shows whole ones, so it reads as 1. The age of 45 days below
  // reads as 365.
  defaults->set(settings::baselineStorageBudgetBytes.key, DefaultsValue(std::int64_t{1'610'612'736}));
  defaults->set(settings::baselineMaximumAgeDaysKey, DefaultsValue(std::int64_t{45}));
  const auto model = makeModel();
  EXPECT_EQ(model->storageBudgetGiB(), 1);
  EXPECT_EQ(model->maximumAgeDays(), 365);
  EXPECT_EQ(GrowthSettingsModel::maximumAgeLabel(model->maximumAgeDays()), "1 year");
  model->setStorageBudgetGiB(2);
  EXPECT_EQ(defaults->integerValue(settings::baselineStorageBudgetBytes.key), 2 * GrowthSettingsModel::bytesPerGiB);
}

TEST_F(GrowthSettingsModelTest, DeletingAllAnnouncesBothChanges) {
  const auto model = makeModel();
  model->deleteAllHistory();
  // The busy state is set within the call, before an answer has come back, so a clean-up cannot be
  // started alongside the delete.
  EXPECT_TRUE(model->storageOperationInProgress());
  EXPECT_FALSE(model->canCleanUp());
  fake.usage = Usage{};
  waitFor([&model] { return !model->storageOperationInProgress(); });
  EXPECT_EQ(model->storageUsage(), Usage{});
  // Order matters here: the storage change is announced before the history change.
  ASSERT_EQ(posted.posted.size(), 2u);
  EXPECT_EQ(posted.posted[0].name, BaselineStore::kStorageChangedNotification);
  EXPECT_EQ(posted.posted[1].name, BaselineStore::kHistoryChangedNotification);
}

TEST_F(GrowthSettingsModelTest, AFailedDeleteShowsItsMessageRefreshesAndAnnouncesNothing) {
  const auto model = makeModel();
  fake.deleted = std::nullopt;
  fake.usage = Usage{.baselineCount = 1, .totalBytes = 1'000'000};
  const int listingsBefore = fake.usageCalls;
  std::vector<std::string> shownMessages;
  // Messages are collected at each change because the refresh after the failure wipes the error; a
  // look at the end would miss it.
  const auto token = model->changed.subscribe([&] {
    if (const auto& message = model->storageErrorMessage()) {
      shownMessages.push_back(*message);
    }
  });
  model->deleteAllHistory();
  // The end of the delete is not enough to wait for, as the refreshed usage may arrive later.
  waitFor([&] { return !model->storageOperationInProgress() && model->storageUsage() == fake.usage; });
  EXPECT_EQ(shownMessages,
            std::vector<std::string>{"Quorrel couldn\u2019t delete all Growth history. Your files are unchanged."});
  EXPECT_EQ(model->storageErrorMessage(), std::nullopt) << "the refresh that follows succeeded";
  // The failed delete brings exactly one new listing.
  EXPECT_EQ(fake.usageCalls, listingsBefore + 1);
  EXPECT_EQ(model->storageUsage(), fake.usage);
  EXPECT_TRUE(posted.posted.empty());

  fake.usage = std::nullopt;  // a listing that fails keeps the usage known before
  model->refreshStorageUsage();
  waitFor([&model] { return model->storageErrorMessage().has_value(); });
  EXPECT_EQ(model->storageErrorMessage(), "Quorrel couldn\u2019t calculate Growth history storage right now.");
  // Compared with the numbers written out, because the fake's own usage is empty by now.
  EXPECT_EQ(model->storageUsage(), (Usage{.baselineCount = 1, .totalBytes = 1'000'000}));
}

}  // namespace
}  // namespace quorrel
