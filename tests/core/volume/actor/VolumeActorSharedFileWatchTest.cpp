#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/scanner/FileSizePolicy.h"
#include "platform/fs/FileStat.h"
#include "platform/fsevents/FileEventFlags.h"
#include "tests/core/volume/actor/ScriptedWatch.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::event;
using testing::ScriptedWatch;

void rewrite(const std::string& path, std::size_t bytes) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(descriptor, 0) << path;
  const std::string contents(bytes, 'w');
  ASSERT_EQ(write(descriptor, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
  close(descriptor);
}

// A file named "first" and "folder/second", last written long ago.
void makeSharedFile(ScriptedWatch& watch) {
  testing::makeDirectory(watch.root / "folder");
  watch.root.writeFile("first", "q");
  ASSERT_EQ(link((watch.root / "first").c_str(), (watch.root / "folder/second").c_str()), 0);
  const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (watch.root / "first").c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
}

enum class Departure { removed, replacedByAnotherFile };

struct SharedFileCase {
  const char* label;
  const char* writtenName;   // the name the file is written through
  Departure departure;
  const char* departedPath;  // gone before the watch reads the write
  std::uint32_t departedFlags;
  const char* survivor;  // the file's one name left
};

// Takes the departed path away as the case says; answers the events a watch reports for it.
std::vector<FileEvent> depart(ScriptedWatch& watch, const SharedFileCase& sharedCase) {
  const std::string departed = watch.root / sharedCase.departedPath;
  if (sharedCase.departure == Departure::removed) {
    std::filesystem::remove_all(departed);
    return {event(departed, sharedCase.departedFlags)};
  }
  const std::string newcomer = departed + ".new";
  watch.root.writeFile(std::string(sharedCase.departedPath) + ".new", "n");
  std::filesystem::rename(newcomer, departed);
  return {event(newcomer, sharedCase.departedFlags), event(departed, sharedCase.departedFlags)};
}

// A file with two names is written through one, and that name goes away in the same batch: the
// write reaches the tree only if the name left is read again, and it does so within that batch,
// which is published once, after that read.
TEST(VolumeActorSharedFileWatchTest, TheNameLeftAfterAWrittenNameWentAwayShowsTheWrite) {
  constexpr std::uint32_t fileRemoved = FileEventFlags::itemRemoved | FileEventFlags::itemIsFile;
  constexpr std::uint32_t fileRenamed = FileEventFlags::itemRenamed | FileEventFlags::itemIsFile;
  const SharedFileCase cases[] = {
      {"the first name written and removed", "first", Departure::removed, "first", fileRemoved, "folder/second"},
      {"the second name written and removed", "folder/second", Departure::removed, "folder/second", fileRemoved,
       "first"},
      {"the second name written, its folder removed", "folder/second", Departure::removed, "folder",
       FileEventFlags::itemRemoved | FileEventFlags::itemIsDir, "first"},
      {"the first name written and replaced", "first", Departure::replacedByAnotherFile, "first", fileRenamed,
       "folder/second"},
      {"the second name written and replaced", "folder/second", Departure::replacedByAnotherFile, "folder/second",
       fileRenamed, "first"},
  };
  for (const SharedFileCase& sharedCase : cases) {
    SCOPED_TRACE(sharedCase.label);
    ScriptedWatch watch;
    makeSharedFile(watch);
    watch.start();
    const std::uint64_t versionBefore = watch.actor->publishedVersion();

    rewrite(watch.root / sharedCase.writtenName, 40000);
    std::vector<FileEvent> events{
        event(watch.root / sharedCase.writtenName, FileEventFlags::itemModified | FileEventFlags::itemIsFile)};
    std::ranges::move(depart(watch, sharedCase), std::back_inserter(events));
    watch.deliver(std::move(events));

    struct stat status {};
    ASSERT_EQ(lstat((watch.root / sharedCase.survivor).c_str(), &status), 0);
    const std::optional<IndexNode> survivor = watch.published(sharedCase.survivor);
    ASSERT_TRUE(survivor);
    EXPECT_EQ(survivor->size(), FileSizePolicy::allocatedSize(status));
    EXPECT_EQ(survivor->mtime(), FileStat::fromStat(status).modificationTime);
    EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
    EXPECT_EQ(watch.actor->publishedVersion(), versionBefore + 1) << "one batch, one publication";
  }
}

// The name left is changed by the batch and read again after: the batch is still one batch, with
// one update naming each changed path, and counts each path once.
TEST(VolumeActorSharedFileWatchTest, ANameTheBatchChangedAndReadAgainCountsOnce) {
  ScriptedWatch watch;
  makeSharedFile(watch);
  watch.start();

  rewrite(watch.root / "first", 40000);
  ASSERT_EQ(unlink((watch.root / "first").c_str()), 0);
  watch.deliver({event(watch.root / "first", FileEventFlags::itemRemoved | FileEventFlags::itemIsFile),
                 event(watch.root / "folder/second", FileEventFlags::itemInodeMetaMod | FileEventFlags::itemIsFile)});

  const std::optional<WatchPerformanceSnapshot> telemetry = watch.actor->watchPerformanceSnapshot().get();
  ASSERT_TRUE(telemetry);
  EXPECT_EQ(telemetry->batchesReceived, 1);
  EXPECT_EQ(telemetry->eventsReceived, 2);
  EXPECT_EQ(telemetry->changedPathsApplied, 2);
  const std::optional<IndexUpdate> update = watch.lastUpdate(IndexUpdate::Kind::fsEventDelta);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->changedPaths, (std::vector<std::string>{watch.root / "first", watch.root / "folder/second"}));
}

}  // namespace
}  // namespace quorrel
