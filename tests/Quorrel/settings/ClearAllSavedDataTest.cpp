/*
 * Runs the clear of saved data on real folders below a temporary home and on a test settings
 * store. The folders go first, in the background, and the settings follow only if that succeeded;
 * the answer then arrives through the main queue. The tests look at what is left on disk, which
 * keys remain and which notifications were posted, for a full clear, missing folders, a failure
 * with a retry, links and an unknown data folder.
 */
#include "Quorrel/settings/ClearAllSavedData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "Quorrel/guide/FeatureGuideProgressStore.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/savedscans/BaselineStore.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

namespace fs = std::filesystem;

class ClearAllSavedDataTest : public testing::SettingsDefaultsTest {
 protected:
  // Lays out both what must go and what must stay: the Logs folder and otherApp.key are there to
  // catch a clear that reaches too far.
  ClearAllSavedDataTest() {
    fs::create_directories(home.path() + "/data/Quorrel/baselines");
    fs::create_directories(home.path() + "/state/Quorrel/scan-crash-guard/v1");
    fs::create_directories(home.path() + "/state/Quorrel/Logs");
    home.writeFile("data/Quorrel/baselines/one.json", "{}");
    defaults->set("quorrel.authorizedRoots.v1", true);
    defaults->set("quorrel.viewer.windowFrame.v1.main", std::string("0 0 10 10"));
    defaults->set("presentationMode", std::string("dockOnly"));
    defaults->set("otherApp.key", true);
  }

  SavedDataFolders folders() const {
    // The paths given here lie below the temporary home, so the clear works on the test's tree and
    // not on the folders of whoever runs it.
    return SavedDataFolders::of(
        {.dataHome = home.path() + "/data",
         .stateHome = home.path() + "/state",
         .cacheHome = std::nullopt,
         .configHome = std::nullopt,
         .home = home.path()});
  }

  // Runs before the members are destroyed, so that work still under way does not meet a queue or a
  // home folder that is gone.
  void TearDown() override { settleBackgroundWork(queue); }

  // The clear as the app runs it: the folders go off the main queue, the answer comes back on it.
  std::expected<void, FileError> clear(const SavedDataFolders& given) {
    std::optional<std::expected<void, FileError>> answer;
    clearAllSavedData(defaults, given, queue, Clock::system(), 30,
                      [&answer](std::expected<void, FileError> result) { answer = std::move(result); });
    // The queue has not been drained yet, so an answer at this point would have come from within
    // the call itself.
    EXPECT_FALSE(answer) << "answered inside the call";
    EXPECT_TRUE(queue.drainUntil([&answer] { return answer.has_value(); }, std::chrono::seconds(30)));
    // If the wait runs out, the caller gets a timeout error to check rather than an empty
    // optional.
    return answer.value_or(std::unexpected(FileError::fromErrno(ETIMEDOUT, "wait", "the test's answer")));
  }
  std::expected<void, FileError> clear() { return clear(folders()); }

  std::vector<std::string> keys() const {
    std::vector<std::string> keys = defaults->keys();
    // Sorted so that comparisons do not depend on the order in which the store lists its keys.
    std::ranges::sort(keys);
    return keys;
  }

  testing::TemporaryDirectory home;
  MainQueue queue;
  testing::PostedNotifications posted{{BaselineStore::kStorageChangedNotification,
                                       BaselineStore::kHistoryChangedNotification,
                                       FeatureGuideProgressStore::didChangeNotification}};
};

TEST_F(ClearAllSavedDataTest, RemovesBothFoldersAndEveryQuorrelKeyButKeepsTheRest) {
  ASSERT_TRUE(clear());
  EXPECT_FALSE(fs::exists(home.path() + "/data/Quorrel"));
  EXPECT_FALSE(fs::exists(home.path() + "/state/Quorrel/scan-crash-guard"));
  EXPECT_TRUE(fs::exists(home.path() + "/state/Quorrel/Logs")) << "reports stay";
  // The key presentationMode lacks the quorrel. prefix, so removing by prefix alone would leave it
  // behind; restoring the defaults takes it away. otherApp.key falls under neither step.
  EXPECT_EQ(keys(), std::vector<std::string>{"otherApp.key"}) << "restored, then every quorrel. key";
  ASSERT_EQ(posted.posted.size(), 3u);
  EXPECT_EQ(posted.posted[0].name, BaselineStore::kStorageChangedNotification);
  EXPECT_EQ(posted.posted[2].name, FeatureGuideProgressStore::didChangeNotification);
}

TEST_F(ClearAllSavedDataTest, AMissingFolderIsAlreadyClear) {
  fs::remove_all(home.path() + "/data");
  fs::remove_all(home.path() + "/state");
  EXPECT_TRUE(clear());
  EXPECT_EQ(keys(), std::vector<std::string>{"otherApp.key"});
}

TEST_F(ClearAllSavedDataTest, AFolderThatCannotGoKeepsEverySettingUntilARetrySucceeds) {
  // A file where the crash guard's parent folder should be: even root cannot remove through it.
  fs::remove_all(home.path() + "/state");
  home.writeFile("state", "not a folder");
  // Taken before the attempt, to show that a failed folder removal leaves the set of keys
  // untouched.
  const auto before = keys();
  const auto cleared = clear();
  ASSERT_FALSE(cleared);
  // A path that runs through a plain file is an error, unlike a path that is missing, which counts
  // as already clear.
  EXPECT_EQ(cleared.error().kind(), FileErrorCode::notADirectory);
  EXPECT_EQ(keys(), before);
  EXPECT_TRUE(posted.posted.empty());

  fs::remove(home.path() + "/state");
  EXPECT_TRUE(clear());
  EXPECT_EQ(keys(), std::vector<std::string>{"otherApp.key"});
}

TEST_F(ClearAllSavedDataTest, LinksAreRemovedNeverFollowed) {
  testing::TemporaryDirectory outside;
  outside.writeFile("keep.txt", "mine");
  // A recursive removal that followed this link would delete keep.txt outside the home.
  fs::create_directory_symlink(outside.path(), home.path() + "/data/Quorrel/linked");
  ASSERT_TRUE(clear());
  EXPECT_TRUE(fs::exists(outside.path() + "/keep.txt"));

  // The data folder itself a link: only the link goes.
  fs::create_directories(home.path() + "/data");
  // The first clear removed the real folder, so its name is free for the link.
  fs::create_directory_symlink(outside.path(), home.path() + "/data/Quorrel");
  ASSERT_TRUE(clear());
  // is_symlink looks at the link itself, whereas exists would follow it to its target.
  EXPECT_FALSE(fs::is_symlink(home.path() + "/data/Quorrel"));
  EXPECT_TRUE(fs::exists(outside.path() + "/keep.txt"));
}

TEST_F(ClearAllSavedDataTest, WithoutADataFolderNothingIsClearedAndNoSharedFolderIsUsed) {
  const auto cleared = clear(SavedDataFolders{});
  ASSERT_FALSE(cleared);
  // Without a known data folder the clear fails as a whole, so the settings stay too.
  EXPECT_TRUE(defaults->object("quorrel.authorizedRoots.v1"));
  EXPECT_FALSE(SavedDataFolders::of(XdgEnvironment{}).data) << "no home: no folder, never the temporary one";
}

}  // namespace
}  // namespace quorrel
