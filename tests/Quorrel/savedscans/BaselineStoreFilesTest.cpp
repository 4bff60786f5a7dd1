/*
 * Exercises the baseline store on real files: writing, listing, cleaning up empty folders, working
 * out a root's identity and announcing a save. A write goes to a hidden temporary file first and
 * is then moved to a name built from the creation time, with a counter added when that name is
 * taken. Listings accept only regular files with names of the right form, and their order follows
 * those names. Permission failures are checked in a child process when the tests run as root,
 * because root is not held back by mode bits.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fmt/format.h>
#include <thread>
#include <vector>

#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/savedscans/BaselineStoreTestSupport.h"
#include "core/scanner/ChildProcess.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/RealPath.h"
#include "platform/fs/WholeFileRead.h"
#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::lastComponents;
using testing::namesIn;

constexpr std::string_view kKey = "path:/home/ann/Photos";
// `kCreated` in microseconds, padded with zeros to 21 digits. The two constants have to change
// together, since expected file names are built from this one.
constexpr std::string_view kStamp = "000001765000000000000";
const Timestamp kCreated = Timestamp{} + 1'765'000'000s;

class BaselineStoreFilesTest : public ::testing::Test {
 protected:
  testing::BaselineStoreFolder folder;
  // Refers into `folder`, which has to be declared first so that it is constructed before this and
  // destroyed after it.
  const BaselineStore& store = folder.store;
};

// The first two writes share a creation time, so the second takes the suffix `_001`. The third is
// one microsecond later, which is the smallest step that gives a new stamp.
TEST_F(BaselineStoreFilesTest, WritesNewFilesUnderFreeNamesAndListsThemOldestFirst) {
  auto first = store.write("one", kKey, kCreated);
  auto second = store.write("two", kKey, kCreated);
  auto later = store.write("three", kKey, kCreated + 1us);
  ASSERT_TRUE(first && second && later);

  const std::string location = store.baseDirectory() + "/path__home_ann_Photos";
  EXPECT_EQ(*first, location + "/" + std::string(kStamp) + ".qrbase");
  EXPECT_EQ(*second, location + "/" + std::string(kStamp) + "_001.qrbase");
  EXPECT_EQ(readWholeFile(*second), "two");
  // In byte order "." comes before "_", so the plain name sorts ahead of its `_001` variant and
  // name order is also the order of writing.
  EXPECT_EQ(store.baselineFileURLs(kKey), (std::vector{*first, *second, *later}))
      << "the _001 file is newer than the plain one";
  EXPECT_EQ(namesIn(location).size(), 3u) << "no temporary file remains";
  // The mask keeps the permission bits only and drops the file type that `st_mode` also carries.
  struct stat status {};
  ASSERT_EQ(::stat(first->c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u) << "only the user reads what was scanned";
}

TEST_F(BaselineStoreFilesTest, WritersRacingForOneNameEachGetAFileOfTheirOwn) {
  // A superseded save may still be finishing when the next one, of the same microsecond, moves
  // its file into place: the one that loses the name takes the next free one. A writer loses only
  // to another's move, so it loses at most 3 x 8 times here.
  constexpr int kWriters = 4;
  constexpr int kWritesEach = 8;
  // Shared by all writers, so it is atomic; the threads only count failures and leave the checking
  // to the test's own thread.
  std::atomic<int> failures = 0;
  {
    // The inner scope ends by joining every `jthread`, so all 32 writes are over before the
    // counter and the folder are looked at.
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
      writers.emplace_back([&] {
        for (int write = 0; write < kWritesEach; ++write) {
          if (!store.write("x", kKey, kCreated)) {
            ++failures;
          }
        }
      });
    }
  }
  EXPECT_EQ(failures.load(), 0);
  // 4 x 8 = 32 files. A writer that had replaced another's file would leave fewer, even with no
  // failure reported.
  EXPECT_EQ(store.baselineFileURLs(kKey)->size(), static_cast<std::size_t>(kWriters * kWritesEach));
}

// The counter is padded to three digits but not limited to them. Once it reaches 1000, name order
// no longer matches the order of writing.
TEST_F(BaselineStoreFilesTest, TheThousandthCollisionStillCountsButSortsByName) {
  const std::string location = folder.location(kKey);
  // The plain name and `_001` to `_999` are all taken, 1000 files in total, so the next free name
  // is `_1000`.
  testing::BaselineStoreFolder::file(location + "/" + std::string(kStamp) + ".qrbase");
  for (int collision = 1; collision <= 999; ++collision) {
    testing::BaselineStoreFolder::file(fmt::format("{}/{}_{:03d}.qrbase", location, kStamp, collision));
  }
  auto written = store.write("x", kKey, kCreated);
  ASSERT_TRUE(written);
  EXPECT_EQ(lastPathComponent(*written), std::string(kStamp) + "_1000.qrbase");
  auto urls = store.baselineFileURLs(kKey);
  ASSERT_EQ(urls->size(), 1001u);
  // The plain file has index 0, so `_100` has index 100. `_1000` follows it directly, because
  // after the shared `_100` the "." of one sorts before the "0" of the other. The newest file thus
  // stands at 101, and `_999` is last.
  EXPECT_EQ(lastPathComponent((*urls)[100]), std::string(kStamp) + "_100.qrbase");
  EXPECT_EQ(lastPathComponent((*urls)[101]), std::string(kStamp) + "_1000.qrbase") << "in name order";
  EXPECT_EQ(lastPathComponent(urls->back()), std::string(kStamp) + "_999.qrbase");
}

// Each odd item breaks one rule: a link, a folder, a stamp one digit short, a suffix of two
// digits, a temporary without a UUID, an unrelated name, and at the top level a plain file and a
// linked folder.
TEST_F(BaselineStoreFilesTest, ListingsSkipOddItems) {
  const std::string location = folder.location(kKey);
  const std::string good = folder.baseline(kKey, kCreated, 7);
  const std::string nines = location + "/" + std::string(21, '9') + ".qrbase";
  testing::BaselineStoreFolder::file(nines);
  // The link has a valid name and leads to a valid file, so only a check that does not follow
  // links can tell it apart.
  ASSERT_EQ(::symlink(good.c_str(), (location + "/000000000000000000001.qrbase").c_str()), 0);
  testing::makeDirectory(location + "/000000000000000000002.qrbase");
  testing::BaselineStoreFolder::file(location + "/00000000000000000003.qrbase");  // 20 digits
  testing::BaselineStoreFolder::file(location + "/000000000000000000004_01.qrbase");
  const std::string temporary =
      testing::BaselineStoreFolder::file(location + "/.000000000000000000005." + Uuid::random().text() + ".qrbase.tmp");
  testing::BaselineStoreFolder::file(location + "/.000000000000000000006.not-a-uuid.qrbase.tmp");
  testing::BaselineStoreFolder::file(location + "/notes.txt");
  testing::BaselineStoreFolder::file(store.baseDirectory() + "/stray-file");
  ASSERT_EQ(::symlink(location.c_str(), (store.baseDirectory() + "/linked-location").c_str()), 0);

  EXPECT_EQ(store.baselineFileURLs(kKey), (std::vector{good, nines})) << "21 nines are a name of the form, sorted last";
  EXPECT_EQ(store.locationDirectories(), std::vector{location}) << "no files, no links";

  // Storage entries carry a creation date read back from the name. 21 nines are more than a 64-bit
  // integer holds, so that file appears in the plain listing above but not here.
  auto entries = store.storageEntries();
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u) << "21 nines do not fit a date";
  EXPECT_EQ((*entries)[0].url, good);
  EXPECT_EQ((*entries)[0].locationPath, location);
  EXPECT_EQ((*entries)[0].createdAt, kCreated);
  EXPECT_EQ((*entries)[0].fileSize, 7);

  auto temporaries = store.temporaryEntries();
  ASSERT_TRUE(temporaries);
  ASSERT_EQ(temporaries->size(), 1u) << "a temporary name needs a UUID";
  EXPECT_EQ((*temporaries)[0].url, temporary);
}

// A missing store is a normal state and gives empty lists, without the base folder being created.
// A base path that exists but is not a folder is an error instead, so callers can tell "nothing
// yet" from "cannot read".
TEST_F(BaselineStoreFilesTest, AStoreWithoutFoldersListsNothing) {
  EXPECT_EQ(store.baselineFileURLs(kKey), std::vector<std::string>{});
  EXPECT_EQ(store.locationDirectories(), std::vector<std::string>{});
  EXPECT_TRUE(store.storageEntries()->empty());
  EXPECT_TRUE(store.temporaryEntries()->empty());
  EXPECT_EQ(namesIn(folder.directory.path()), std::vector<std::string>{}) << "listing creates nothing";

  testing::BaselineStoreFolder::file(store.baseDirectory());
  EXPECT_EQ(store.storageEntries().error().kind(), FileErrorCode::notADirectory) << "an unreadable store is an error";
}

// `location` creates a folder without files, while `baseline` creates one with a file in it; the
// result names just the folder that was removed.
TEST_F(BaselineStoreFilesTest, RemovesOnlyEmptyLocationFolders) {
  const std::string empty = folder.location("path:/empty");
  folder.baseline(kKey, kCreated);
  EXPECT_EQ(store.removeEmptyLocationDirectories(), std::vector{empty});
  EXPECT_EQ(namesIn(store.baseDirectory()), std::vector<std::string>{"path__home_ann_Photos"});
}

// Run as a user for whom the store's folders are read-only.
TEST_F(BaselineStoreFilesTest, AnUnwritableStoreFailsWithItsErrorAndLeavesNothing) {
  // The test runs itself again as a child, and this branch is the child's part. It works on the
  // parent's store, whose path arrives as the argument, and `finishChild` ends it before the
  // parent's steps below.
  if (auto base = testing::childArgument()) {
    testing::becomeUnprivileged();
    const BaselineStore unwritable(*base);
    // Fails when the location folder has to be made inside the read-only base; the write after it
    // finds its folder and fails on creating a file there.
    auto newLocation = unwritable.write("bytes", "path:/new", kCreated);
    ASSERT_FALSE(newLocation);
    EXPECT_EQ(newLocation.error().kind(), FileErrorCode::permissionDenied);
    auto existingLocation = unwritable.write("bytes", kKey, kCreated);
    ASSERT_FALSE(existingLocation);
    EXPECT_EQ(existingLocation.error().kind(), FileErrorCode::permissionDenied);
    testing::finishChild();
  }
  const std::string location = folder.location(kKey);
  // Other users need to pass through the temporary directory to reach the store. Without this the
  // child would be refused there, and the modes set below would go untested.
  ASSERT_EQ(::chmod(folder.directory.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(store.baseDirectory().c_str(), 0555), 0);
  ASSERT_EQ(::chmod(location.c_str(), 0555), 0);
  // Root may write despite mode 0555, so only an unprivileged child can see the refusal. Any other
  // user meets it directly.
  if (::geteuid() == 0) {
    testing::expectChildPassed(testing::runCurrentTestInChild(store.baseDirectory()));
  } else {
    EXPECT_EQ(store.write("bytes", kKey, kCreated).error().kind(), FileErrorCode::permissionDenied);
  }
  EXPECT_EQ(namesIn(store.baseDirectory()), std::vector<std::string>{"path__home_ann_Photos"});
  EXPECT_EQ(namesIn(location), std::vector<std::string>{}) << "no temporary, no partial file";
  // Files cannot be removed from a folder without write permission, so the modes are put back for
  // the clean-up of the temporary directory.
  ASSERT_EQ(::chmod(store.baseDirectory().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(location.c_str(), 0755), 0);
}

TEST(BaselineStoreRootIdentity, ResolvesLinksAndNamesTheVolume) {
  testing::TemporaryDirectory directory;
  testing::makeDirectory(directory / "real");
  // The link's target is relative, so it is looked up next to the link and not in the working
  // directory.
  ASSERT_EQ(::symlink("real", (directory / "link").c_str()), 0);

  auto identity = BaselineStore::RootIdentity::make(directory / "link/");
  ASSERT_TRUE(identity);
  // The expected path is resolved as well, since the temporary directory may itself lie behind a
  // link.
  auto real = resolveRealPath(directory / "real");
  EXPECT_EQ(identity->canonicalRootPath, *real);
  ASSERT_TRUE(identity->canonicalVolumeRootPath) << "every path lies on some mount";
  EXPECT_TRUE(isPathInside(identity->canonicalRootPath, *identity->canonicalVolumeRootPath));
  EXPECT_EQ(identity->locationKey(), BaselineStore::locationKey(identity->canonicalRootPath, identity->volumeUUID,
                                                                identity->canonicalVolumeRootPath));

  // The callback is asked at each check point and answers true twice, then false. The count of
  // exactly 3 shows that it is not asked again after the refusal.
  int checks = 0;
  EXPECT_EQ(BaselineStore::RootIdentity::make(directory / "real", [&] { return ++checks < 3; }), std::nullopt)
      << "stops at the third check point";
  EXPECT_EQ(checks, 3);
}

// Both observers add to one list, so the positions show the order: storage first, then history.
// Each notification carries the origin's text, by which a receiver can recognise the save it came
// from.
TEST(BaselineStoreAnnouncements, ASaveAnnouncesStorageThenHistoryWithItsOrigin) {
  NotificationCenter center;
  std::vector<Notification> posted;
  auto storage = center.addObserver(std::string(BaselineStore::kStorageChangedNotification),
                                    [&](const Notification& notification) { posted.push_back(notification); });
  auto history = center.addObserver(std::string(BaselineStore::kHistoryChangedNotification),
                                    [&](const Notification& notification) { posted.push_back(notification); });
  const Uuid origin = Uuid::random();
  BaselineStore::postHistoryChanged(origin, center);
  ASSERT_EQ(posted.size(), 2u);
  // The names are spelled out here although the observers use the constants, so changing a
  // constant fails this test.
  EXPECT_EQ(posted[0], (Notification{"ca.norrick.Quorrel.growthBaselineStorageChanged", {}, origin.text()}));
  EXPECT_EQ(posted[1], (Notification{"ca.norrick.Quorrel.growthBaselineHistoryChanged", {}, origin.text()}));
}

}  // namespace
}  // namespace quorrel
