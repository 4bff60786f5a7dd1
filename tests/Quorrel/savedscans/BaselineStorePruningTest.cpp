/*
 * Checks which starting scans a prune removes under each limit: count per location, age, total
 * number of files and total bytes. Each test starts from a policy loose enough to keep its files,
 * tightens one limit and compares the removed paths and the usage before and after. Ages are
 * measured against a fixed `kNow` that is handed to the prune. The last part checks how the policy
 * is put together from the session's settings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Quorrel/app/SettingKeys.h"
#include "Quorrel/app/SettingsTestSupport.h"
#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/savedscans/BaselineStoreTestSupport.h"
#include "core/scanner/ChildProcess.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::lastComponents;
using testing::namesIn;
using testing::secondsSinceEpoch;

constexpr std::int64_t kPruningDay = 86'400;
constexpr std::int64_t kGibibyte = 1'073'741'824;
const Timestamp kNow = secondsSinceEpoch(1'765'000'000);

// Limits that keep everything unless a test tightens one.
BaselineStore::RetentionPolicy generous() { return {50, 100 * kGibibyte, std::nullopt, 2048}; }

class BaselineStorePruningTest : public ::testing::Test {
 protected:
  // Starting scans of `key` made 1, 2, ... `count` days before now (the first is the oldest).
  std::vector<std::string> daily(std::string_view key, int count, std::int64_t size = 0) {
    std::vector<std::string> paths;
    // Counts down so that the returned paths run from oldest to newest; tests rely on index 0
    // being the first to go.
    for (int day = count; day >= 1; --day) {
      paths.push_back(folder.baseline(key, kNow - std::chrono::seconds(day * kPruningDay), size));
    }
    return paths;
  }

  testing::BaselineStoreFolder folder;
  const BaselineStore& store = folder.store;
};

// 15 files of 10 bytes are 150 bytes. Photos has 12 and loses its two oldest, which leaves 13
// files and 130 bytes. Music, with 3, is under the limit and untouched, since the count applies to
// each location by itself.
TEST_F(BaselineStorePruningTest, KeepsTheNewestOfEachLocation) {
  const auto photos = daily("path:/photos", 12, 10);
  const auto music = daily("path:/music", 3, 10);
  auto policy = generous();
  policy.keepingNewestPerLocation = 10;

  auto result = store.prune(policy, kNow);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->removedURLs, (std::vector{photos[0], photos[1]}));
  EXPECT_EQ(result->before, (BaselineStore::StorageUsage{15, 150}));
  EXPECT_EQ(result->after, (BaselineStore::StorageUsage{13, 130}));
  EXPECT_EQ(namesIn(folder.location("path:/music")).size(), 3u);
}

// Both files carry the same stamp, the second with the suffix `_001`. The plain path is the
// smaller one because "." sorts before "_", so it counts as older and goes.
TEST_F(BaselineStorePruningTest, EqualDatesCountTheSmallerPathAsOlder) {
  auto plain = store.write("a", "path:/photos", kNow);
  auto variant = store.write("b", "path:/photos", kNow);
  auto policy = generous();
  policy.keepingNewestPerLocation = 1;
  EXPECT_EQ(store.prune(policy, kNow)->removedURLs, std::vector{*plain});
  EXPECT_EQ(store.baselineFileURLs("path:/photos"), std::vector{*variant});
}

// The two files are 30 days and 30 days plus one microsecond old. Only the second exceeds the
// limit.
TEST_F(BaselineStorePruningTest, AnAgeLimitRemovesOnlyWhatIsStrictlyOlder) {
  const std::string onTheLimit = folder.baseline("path:/photos", kNow - std::chrono::seconds(30 * kPruningDay));
  const std::string beyond = folder.baseline("path:/photos", kNow - std::chrono::seconds(30 * kPruningDay) - 1us);
  auto policy = generous();
  policy.maximumAge = 30.0 * kPruningDay;
  EXPECT_EQ(store.prune(policy, kNow)->removedURLs, std::vector{beyond});
  EXPECT_EQ(store.baselineFileURLs("path:/photos"), std::vector{onTheLimit});
}

// 2 x 1025 = 2050 files. Both count limits are set to 5000, yet 2048 still holds as a ceiling that
// a policy can lower but not raise, so two files go.
TEST_F(BaselineStorePruningTest, NeverKeepsMoreThan2048FilesOverAllLocations) {
  const auto photos = daily("path:/photos", 1025);
  const auto music = daily("path:/music", 1025);
  auto policy = generous();
  policy.keepingNewestPerLocation = 5000;
  policy.maximumFileCount = 5000;
  auto result = store.prune(policy, kNow);
  ASSERT_TRUE(result);
  EXPECT_EQ(lastComponents(result->removedURLs), lastComponents({music[0], photos[0]}))
      << "the two oldest of all: same dates, ordered by path";
  EXPECT_EQ(result->after.baselineCount, 2048);
}

TEST_F(BaselineStorePruningTest, TheByteBudgetRemovesTheOldestOfAllLocations) {
  constexpr std::int64_t k600MB = 600'000'000;
  const std::string oldest = folder.baseline("path:/a", kNow - 3s, k600MB);
  const std::string middle = folder.baseline("path:/b", kNow - 2s, k600MB);
  const std::string newest = folder.baseline("path:/c", kNow - 1s, k600MB);
  // The total is 1'800'000'000 bytes against 1'073'741'824. Without the oldest, 1'200'000'000 are
  // still too many; without the middle one, 600'000'000 fit and removal stops.
  auto policy = generous();
  policy.maximumTotalBytes = kGibibyte;
  auto result = store.prune(policy, kNow);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->removedURLs, (std::vector{oldest, middle}));
  EXPECT_EQ(result->after, (BaselineStore::StorageUsage{1, k600MB}));
  EXPECT_EQ(namesIn(store.baseDirectory()), std::vector<std::string>{"path__c"}) << "emptied locations go";

  // One byte less than the last file's size. No scan is exempt from the budget, so the location
  // ends up with none.
  policy.maximumTotalBytes = k600MB - 1;
  EXPECT_EQ(store.prune(policy, kNow)->removedURLs, std::vector{newest}) << "even a location's only starting scan";
}

// The policy is checked before anything is touched, so all three files are still there after five
// refused calls. In the last case every field is invalid, and the retention limit is the one
// reported.
TEST_F(BaselineStorePruningTest, AnInvalidPolicyDeletesNothing) {
  const auto photos = daily("path:/photos", 3);
  struct Case {
    BaselineStore::RetentionPolicy policy;
    BaselineStoreError expected;
  };
  const Case cases[] = {
      {{0, kGibibyte, std::nullopt, 2048}, {BaselineStoreError::InvalidRetentionLimit{0}}},
      {{1, 0, std::nullopt, 2048}, {BaselineStoreError::InvalidStorageBudget{0}}},
      {{1, kGibibyte, -1.0, 2048}, {BaselineStoreError::InvalidMaximumAge{-1.0}}},
      {{1, kGibibyte, std::nullopt, 0}, {BaselineStoreError::InvalidGlobalFileCount{0}}},
      {{0, 0, -1.0, 0}, {BaselineStoreError::InvalidRetentionLimit{0}}},  // the first failure counts
  };
  for (const Case& c : cases) {
    auto result = store.prune(c.policy, kNow);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.expected) << c.expected.codeText();
  }
  EXPECT_EQ(store.baselineFileURLs("path:/photos"), photos);
  EXPECT_EQ((BaselineStoreError{BaselineStoreError::InvalidMaximumAge{-1.0}}).codeText(), "invalid_maximum_age");
}

TEST_F(BaselineStorePruningTest, AStoreWithoutFoldersPrunesToNothing) {
  auto result = store.prune(generous(), kNow);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (BaselineStore::PruneResult{{0, 0}, {0, 0}, {}}));

  // Creates the folder alone, without a scan in it. The prune has no file to remove here but still
  // clears away the empty folder.
  folder.location("path:/failed-write");
  ASSERT_TRUE(store.prune(generous(), kNow));
  EXPECT_EQ(namesIn(store.baseDirectory()), std::vector<std::string>{}) << "a folder a failed write left goes";
}

// Run as a user who may delete in one location but not in the other.
TEST_F(BaselineStorePruningTest, AFailedDeletionStopsAndEarlierOnesStay) {
  // Set up ahead of the branch because the parent and the child both prune with it.
  auto policy = generous();
  policy.keepingNewestPerLocation = 1;
  // Only the child enters here. It gives up its privileges, prunes the parent's store and leaves
  // through `finishChild`; the parent then checks what remained on disk.
  if (auto base = testing::childArgument()) {
    testing::becomeUnprivileged();
    auto result = BaselineStore(*base).prune(policy, kNow);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), BaselineStoreErrorCode::fileSystem);
    EXPECT_EQ(std::get<FileError>(result.error().payload).kind(), FileErrorCode::permissionDenied);
    testing::finishChild();
  }
  // The times alternate between the locations, so the two scans to remove are, oldest first, one
  // in A and then one in B. The deletion in A has to succeed before the one in B fails.
  const std::string firstOfA = folder.baseline("path:/a", kNow - 4s);
  const std::string firstOfB = folder.baseline("path:/b", kNow - 3s);
  const std::string lastOfA = folder.baseline("path:/a", kNow - 2s);
  const std::string lastOfB = folder.baseline("path:/b", kNow - 1s);
  ASSERT_EQ(::chmod(folder.directory.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(store.baseDirectory().c_str(), 0755), 0);
  // Deleting a file needs write permission on its folder, not on the file. With 0777 the
  // unprivileged child may delete in A, with 0555 it may not in B.
  ASSERT_EQ(::chmod(folder.location("path:/a").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(folder.location("path:/b").c_str(), 0555), 0);
  if (::geteuid() == 0) {
    testing::expectChildPassed(testing::runCurrentTestInChild(store.baseDirectory()));
  } else {
    EXPECT_FALSE(store.prune(policy, kNow));
  }
  // There is no rollback: the scan already deleted in A stays gone, and the one in B that could
  // not be deleted is kept along with the newest of each.
  EXPECT_FALSE(std::filesystem::exists(firstOfA)) << "deleted before the failure";
  EXPECT_TRUE(std::filesystem::exists(firstOfB));
  EXPECT_TRUE(std::filesystem::exists(lastOfA) && std::filesystem::exists(lastOfB));
  // Makes B writable again so that the temporary directory can be cleaned up.
  ASSERT_EQ(::chmod(folder.location("path:/b").c_str(), 0755), 0);
}

class BaselineRetentionSettingsTest : public testing::PreferenceSessionTest {
 protected:
  // `currentRetentionPolicy` takes no store and reads the session's, so the session has to use
  // `standard` for the values set below to count.
  void SetUp() override { PreferenceSession::configureAtLaunch(false, standard); }
};

// With nothing stored, the defaults apply: 10 scans, 5 GiB, and 365 days turned into seconds. The
// total of 2048 files stays the same in both policies compared here.
TEST_F(BaselineRetentionSettingsTest, ThePolicyFollowsTheGrowthSettings) {
  EXPECT_EQ(BaselineStore::currentRetentionPolicy(), (BaselineStore::RetentionPolicy{10, 5 * kGibibyte, 365.0 * kPruningDay, 2048}));

  standard->set(settings::baselineRetentionCount.key, std::int64_t{3});
  standard->set(settings::baselineStorageBudgetBytes.key, std::int64_t{2 * kGibibyte});
  standard->set(settings::baselineMaximumAgeDaysKey, std::int64_t{0});
  EXPECT_EQ(BaselineStore::currentRetentionPolicy(), (BaselineStore::RetentionPolicy{3, 2 * kGibibyte, std::nullopt, 2048}))
      << "0 days: no age limit";
  // 60 is above the 50 that the setting itself allows, and it is neither clamped nor replaced by
  // the stored 3.
  EXPECT_EQ(BaselineStore::currentRetentionPolicy(60).keepingNewestPerLocation, 60) << "an argument is used as given";
}

}  // namespace
}  // namespace quorrel
