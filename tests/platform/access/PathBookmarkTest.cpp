/*
 * Checks bookmarks that find an item again after its file system has been mounted elsewhere.
 * create() records the item, encode() and decode() carry the record as bytes, and resolve() turns
 * it back into a path with the help of a mount table. The items are real directories but the mount
 * tables are made up, so nothing has to be mounted. The last test covers the identity and the
 * display name, which are read from a path without a bookmark.
 */
#include "platform/access/PathBookmark.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/FileStat.h"
#include "platform/fs/RealPath.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;
using Code = PathBookmarkError::Code;

class PathBookmarkTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary directory may itself be reached through a link. Bookmarks hold the resolved
    // path, so the expected paths must start from it too.
    root_ = *resolveRealPath(tree_.path());
    testing::makeDirectory(root_ + "/photos");
  }

  TemporaryDirectory tree_;
  std::string root_;
};

TEST_F(PathBookmarkTreeTest, DescribesAnExistingItemAndReadsBackItsBytesExactly) {
  // The dot and the trailing slash must vanish from the recorded path.
  const auto bookmark = PathBookmark::create(root_ + "/./photos/");
  ASSERT_TRUE(bookmark.has_value()) << bookmark.error().message;
  EXPECT_EQ(bookmark->path, root_ + "/photos");
  EXPECT_EQ(bookmark->inode, statPath(root_ + "/photos")->inode);
  // Just the ending is compared, because what comes before it depends on where the file system
  // holding the temporary directory is mounted.
  EXPECT_TRUE(bookmark->fileSystemPath.ends_with("/photos")) << bookmark->fileSystemPath;
  EXPECT_EQ(PathBookmark::decode(bookmark->encode()), bookmark);

  // A name that is not UTF-8 and a handle of any bytes survive the round trip.
  PathBookmark odd = *bookmark;
  // A lone E9 byte is not valid UTF-8, yet the path must come back byte for byte from the encoded
  // form.
  odd.path = root_ + "/caf\xE9";
  // The length is given because the bytes include a zero, at which a plain C string would end.
  odd.fileHandle = std::string("\x01\x00\xFF", 3);
  odd.fileSystemUUID = "3f1c-77";
  EXPECT_EQ(PathBookmark::decode(odd.encode()), odd);

  EXPECT_EQ(PathBookmark::create(root_ + "/absent").error().code, Code::itemUnreadable);
}

TEST(PathBookmarkTest, RefusesBytesThatAreNotABookmarkOfOurs) {
  // The three full objects each fail in one point: another format number, no inode, and a
  // fileHandle that cannot be read.
  for (const std::string bytes : {"", "not json", "[]", R"({"format":2,"path":"/a","mountPoint":"/","fileSystemPath":"/a","inode":1})",
                                  R"({"format":1,"path":"/a","mountPoint":"/","fileSystemPath":"/a"})",
                                  R"({"format":1,"path":"/a","mountPoint":"/","fileSystemPath":"/a","inode":1,"fileHandle":"%%"})"}) {
    const auto decoded = PathBookmark::decode(bytes);
    ASSERT_FALSE(decoded.has_value()) << bytes;
    EXPECT_EQ(decoded.error().code, Code::malformed) << bytes;
    EXPECT_EQ(decoded.error().rawCode(), "malformed_bookmark");
  }
}

// The bookmark was made for <root>/old/photos on the file system "U1", whose root was mounted at
// <root>/old. The mount tables below say where that file system is now.
TEST_F(PathBookmarkTreeTest, FollowsAFileSystemMountedElsewhereAndTellsGoneFromUnmounted) {
  testing::makeDirectory(root_ + "/new");
  testing::makeDirectory(root_ + "/new/photos");
  testing::makeDirectory(root_ + "/bind");
  testing::makeDirectory(root_ + "/bind/photos");
  PathBookmark bookmark;
  bookmark.path = root_ + "/old/photos";
  bookmark.fileSystemUUID = "U1";
  bookmark.mountPoint = root_ + "/old";
  bookmark.fileSystemPath = "/data/photos";
  // The inode of the folder below bind, so among several candidates that one is the exact match.
  bookmark.inode = statPath(root_ + "/bind/photos")->inode;

  // Just /dev/u1 is known as U1; for other sources the UUID is unknown.
  const auto uuidOf = [](const MountInfo& mount) -> std::optional<std::string> {
    return mount.source == "/dev/u1" ? std::optional<std::string>("U1") : std::nullopt;
  };
  const auto mountOf = [](std::string point, std::string root, std::string source) {
    MountInfo mount;
    mount.mountPoint = std::move(point);
    mount.root = std::move(root);
    mount.source = std::move(source);
    return mount;
  };
  // `root` is the part of the file system that a mount shows. /data/photos seen through a mount of
  // / at new becomes new/data/photos; through a mount of /data at bind it becomes bind/photos; a
  // mount of /home does not show it at all.
  const MountInfo wholeAtNew = mountOf(root_ + "/new", "/", "/dev/u1");
  const MountInfo dataAtBind = mountOf(root_ + "/bind", "/data", "/dev/u1");
  const MountInfo otherAtOld = mountOf(root_ + "/old", "/", "/dev/other");
  const MountInfo homeOnly = mountOf(root_ + "/new", "/home", "/dev/u1");

  using Result = std::expected<PathBookmarkResolution, PathBookmarkError>;
  // The flag is true when the item was found somewhere other than at the recorded path.
  const auto stale = [](std::string path) { return Result(PathBookmarkResolution{std::move(path), true}); };
  const struct {
    const char* what;
    std::vector<MountInfo> mounts;
    std::optional<Result> expected;  // nothing: fails with `failure`
    Code failure = Code::itemMissing;
  } cases[] = {
      {"rebased through the mount of the whole file system", {wholeAtNew}, std::nullopt, Code::itemMissing},
      {"rebased through a mount of the folder that holds it", {dataAtBind}, stale(root_ + "/bind/photos")},
      {"mounted, but showing another part of it", {homeOnly}, std::nullopt, Code::itemMissing},
      {"not mounted anywhere", {otherAtOld}, std::nullopt, Code::volumeUnavailable},
  };
  // The whole file system at <root>/new shows /data/photos at <root>/new/data/photos: absent so far.
  for (const auto& testCase : cases) {
    const Result result = bookmark.resolve(testCase.mounts, uuidOf);
    if (testCase.expected) {
      EXPECT_EQ(result, *testCase.expected) << testCase.what;
    } else {
      ASSERT_FALSE(result.has_value()) << testCase.what << ": " << result->path;
      // itemMissing means that the file system is mounted but the item is not to be found;
      // volumeUnavailable means that the file system itself is not there.
      EXPECT_EQ(result.error().code, testCase.failure) << testCase.what;
    }
  }
  testing::makeDirectory(root_ + "/new/data");
  testing::makeDirectory(root_ + "/new/data/photos");
  // This new folder has another inode than the bookmark, and it is still accepted as the sole
  // candidate.
  EXPECT_EQ(bookmark.resolve({wholeAtNew}, uuidOf), stale(root_ + "/new/data/photos"));
  EXPECT_EQ(bookmark.resolve({dataAtBind, wholeAtNew}, uuidOf), stale(root_ + "/bind/photos"))
      << "the later mount is looked at first, but the item with the bookmark's inode wins";

  // Without a UUID only the old mount point tells whether the file system is still there.
  bookmark.fileSystemUUID.reset();
  // Something is mounted at the recorded mount point, so the file system counts as present and
  // just the item is missing. In the next line nothing is mounted there, and the answer is that
  // the volume is unavailable.
  EXPECT_EQ(bookmark.resolve({otherAtOld}, uuidOf).error().code, Code::itemMissing);
  EXPECT_EQ(bookmark.resolve({wholeAtNew}, uuidOf).error().code, Code::volumeUnavailable);

  // A path that exists is taken as it is, whatever the mounts say.
  bookmark.path = root_ + "/photos";
  // Not stale, even with an empty mount table and a recorded inode that belongs to another folder.
  EXPECT_EQ(bookmark.resolve({}, uuidOf), Result(PathBookmarkResolution{root_ + "/photos", false}));
}

TEST_F(PathBookmarkTreeTest, NamesTheItemRatherThanItsPath) {
  const auto identity = pathResourceIdentity(root_ + "/photos");
  ASSERT_TRUE(identity.has_value());
  EXPECT_TRUE(identity->find("file:data:") != std::string::npos || identity->find("file:number:Q:") != std::string::npos)
      << *identity;
  // The volume part and the separator come together or not at all.
  EXPECT_EQ(identity->starts_with("volume:"), identity->find('|') != std::string::npos) << *identity;

  ASSERT_EQ(std::rename((root_ + "/photos").c_str(), (root_ + "/pictures").c_str()), 0);
  EXPECT_EQ(pathResourceIdentity(root_ + "/pictures"), identity) << "a rename keeps the item";
  // The renamed folder still exists at this point, so the new one cannot be given its inode and
  // the identities must differ.
  testing::makeDirectory(root_ + "/photos");
  EXPECT_NE(pathResourceIdentity(root_ + "/photos"), identity) << "another folder at the old path";
  EXPECT_EQ(pathResourceIdentity(root_ + "/absent"), std::nullopt);

  EXPECT_EQ(pathDisplayName(root_ + "/pictures/"), "pictures");
  // The root has no last component to show, so its name is the slash itself.
  EXPECT_EQ(pathDisplayName("/"), "/");
  // The name is given just for an item that exists; it is not simply cut from the path.
  EXPECT_EQ(pathDisplayName(root_ + "/absent"), std::nullopt);
}

}  // namespace
}  // namespace quorrel
