#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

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

struct SharedFileCase {
  const char* label;
  const char* writtenName;  // the name the file is written through
  const char* removedPath;  // removed before the watch reads the write
  std::uint32_t removedFlags;
  const char* survivor;  // the one name left
};

// A file with two names is written through one, and that name goes away in the same batch: the
// write reaches the tree only if the name left is read again, and it does so within that batch.
TEST(VolumeActorSharedFileWatchTest, TheNameLeftAfterAWrittenNameWentAwayShowsTheWrite) {
  const SharedFileCase cases[] = {
      {"the first name written and removed", "first", "first", FileEventFlags::itemRemoved, "folder/second"},
      {"the second name written and removed", "folder/second", "folder/second", FileEventFlags::itemRemoved, "first"},
      {"the second name written, its folder removed", "folder/second", "folder",
       FileEventFlags::itemRemoved | FileEventFlags::itemIsDir, "first"},
  };
  for (const SharedFileCase& sharedCase : cases) {
    SCOPED_TRACE(sharedCase.label);
    ScriptedWatch watch;
    testing::makeDirectory(watch.root / "folder");
    watch.root.writeFile("first", "q");
    ASSERT_EQ(link((watch.root / "first").c_str(), (watch.root / "folder/second").c_str()), 0);
    const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (watch.root / "first").c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
    watch.start();

    rewrite(watch.root / sharedCase.writtenName, 40000);
    std::filesystem::remove_all(watch.root / sharedCase.removedPath);
    watch.deliver({event(watch.root / sharedCase.writtenName, FileEventFlags::itemModified | FileEventFlags::itemIsFile),
                   event(watch.root / sharedCase.removedPath, sharedCase.removedFlags)});

    struct stat status {};
    ASSERT_EQ(lstat((watch.root / sharedCase.survivor).c_str(), &status), 0);
    const std::optional<IndexNode> survivor = watch.published(sharedCase.survivor);
    ASSERT_TRUE(survivor);
    EXPECT_EQ(survivor->size(), FileSizePolicy::allocatedSize(status));
    EXPECT_EQ(survivor->mtime(), FileStat::fromStat(status).modificationTime);
    EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
  }
}

}  // namespace
}  // namespace quorrel
