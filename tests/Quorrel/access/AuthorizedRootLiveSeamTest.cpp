/*
 * Runs the grant store against real directories and checks that it tells a swapped folder from a
 * deleted one. The fixture turns callback answers into return values by draining the main queue.
 * One test walks a single folder through grant, swap, new grant and deletion, each step building
 * on the last. The other calls the live seam directly with bookmarks that cannot resolve.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/access/AuthorizedRootStore.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/RealPath.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using LiveGrantResult = std::expected<AuthorizedRoot, FilesystemAccessError>;
using LiveState = AuthorizedRootResolutionState;

// The store on the system's seam, over a real folder: what a user meets when a granted folder is
// replaced by another or deleted.
class AuthorizedRootLiveSeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = *resolveRealPath(tree_.path());
    photos_ = root_ + "/photos";
    testing::makeDirectory(photos_);
  }

  template <typename Call>
  auto await(Call call) {
    std::optional<LiveGrantResult> result;
    call([&](LiveGrantResult answer) { result = std::move(answer); });
    EXPECT_TRUE(mainQueue_.drainUntil([&] { return result.has_value(); }, 10s));
    // After a timeout the expectation above has already failed; this fallback only gives the
    // caller a value to go on with.
    return result.value_or(std::unexpected(FilesystemAccessError::unavailable));
  }
  std::optional<AuthorizedRootStore::Resolution> resolveAll() {
    bool answered = false;
    std::optional<AuthorizedRootStore::Resolution> result;
    store_.resolveAll({}, [&](auto answer) {
      answered = true;
      result = std::move(answer);
    });
    EXPECT_TRUE(mainQueue_.drainUntil([&] { return answered; }, 10s));
    return result;
  }
  LiveState onlyState() {
    const auto resolution = resolveAll();
    EXPECT_TRUE(resolution && resolution->statuses.size() == 1);
    // The fallback to valid keeps front() off an empty list once the failure is recorded.
    return resolution && !resolution->statuses.empty() ? resolution->statuses.front().state : LiveState::valid;
  }

  testing::TemporaryDirectory tree_;
  std::string root_;
  std::string photos_;
  MainQueue mainQueue_;
  // Declared after mainQueue_, which it is built from, and so destroyed before it.
  AuthorizedRootStore store_{UserDefaults::open("AuthorizedRootLiveSeamTest", UserDefaultsStorage{}),
                             AuthorizedRootBookmarkWorker(SecurityScopedResourceAPI::live()), mainQueue_};
};

TEST_F(AuthorizedRootLiveSeamTest, AGrantedFolderReplacedByAnotherIsReplacedAndADeletedOneNeedsANewGrant) {
  const LiveGrantResult granted = await([&](auto reply) { store_.add(photos_ + "/", {}, std::move(reply)); });
  ASSERT_TRUE(granted);
  EXPECT_EQ(granted->url, photos_);
  EXPECT_EQ(granted->displayName, "photos");
  ASSERT_TRUE(granted->resourceIdentity);
  EXPECT_EQ(granted->id.rawValue, "resource:" + *granted->resourceIdentity);

  const auto resolution = resolveAll();
  ASSERT_TRUE(resolution);
  EXPECT_EQ(resolution->roots, std::vector{*granted});

  // Another folder takes the place of the granted one (made first, so it cannot reuse its inode).
  testing::makeDirectory(root_ + "/other");
  // rmdir needs an empty folder. The rename then puts a folder with another identity at the same
  // path.
  ASSERT_EQ(rmdir(photos_.c_str()), 0);
  ASSERT_EQ(std::rename((root_ + "/other").c_str(), photos_.c_str()), 0);
  EXPECT_EQ(onlyState(), LiveState::replaced);

  const LiveGrantResult regranted =
      await([&](auto reply) { store_.replace(granted->id, photos_, {}, std::move(reply)); });
  ASSERT_TRUE(regranted);
  // The id is built from the resource identity, so the same path with a new folder gives a new id.
  EXPECT_NE(regranted->id, granted->id);
  EXPECT_EQ(onlyState(), LiveState::valid);

  ASSERT_EQ(rmdir(photos_.c_str()), 0);
  // The folder is gone but its parent still exists, so the answer is not unavailable, as it is for
  // an absent volume.
  EXPECT_EQ(onlyState(), LiveState::needsReauthorization);
}

TEST(LiveResourceAPITest, ABookmarkOfAVolumeThatIsNotMountedIsUnavailableAndGarbageIsNot) {
  const SecurityScopedResourceAPI api = SecurityScopedResourceAPI::live();
  PathBookmark bookmark;
  // The path is the mount point followed by the path inside the volume:
  // "/quorrel-unmounted-volume" + "/photos".
  bookmark.path = "/quorrel-unmounted-volume/photos";
  bookmark.mountPoint = "/quorrel-unmounted-volume";
  bookmark.fileSystemPath = "/photos";
  EXPECT_EQ(api.resolveBookmark(bookmark.encode()).error(), BookmarkCallError(FilesystemAccessError::unavailable));
  const auto garbage = api.resolveBookmark("garbage");
  ASSERT_FALSE(garbage.has_value());
  // The error is a variant, and malformed text must fail with an alternative other than
  // FilesystemAccessError.
  EXPECT_FALSE(std::holds_alternative<FilesystemAccessError>(garbage.error()));
  EXPECT_TRUE(api.startAccessing("/anywhere"));
  EXPECT_EQ(api.createBookmark("/quorrel-unmounted-volume").has_value(), false);
}

}  // namespace
}  // namespace quorrel
