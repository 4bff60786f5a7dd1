// Both local walks tell their owner of each folder before they list it, through the folder's own
// descriptor, so that a watch added there misses nothing the listing could.

#include "core/scanner/LocalTreeWalk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/scanner/FastLocalFilesystemEnumerator.h"
#include "tests/core/scanner/EnumerationWalk.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::makeDirectory;
using testing::TemporaryDirectory;

// Shared by the settle policy and the callback for folders, which up to four walkers may run at
// once; both take the mutex before they touch the sets.
struct ListingWitness {
  std::mutex mutex;
  std::set<std::string> settled;
  std::map<std::string, ino_t> toldInodes;  // the inode each folder's descriptor had
  std::set<std::string> toldAfterItsContents;
};

TEST(LocalTreeWalkTest, EachWalkTellsEveryFolderBelowTheRootThroughItsDescriptorBeforeListingIt) {
  TemporaryDirectory root;
  std::map<std::string, ino_t> folders;
  for (const std::string folder : {"a", "a/b", "a/b/c", "d", "d/e"}) {
    makeDirectory(root / folder);
    // Each folder gets one file, whose settling later shows that the folder has been listed.
    root.writeFile(folder + "/file", "x");
    struct stat status {};
    ASSERT_EQ(lstat((root / folder).c_str(), &status), 0);
    folders[root / folder] = status.st_ino;
  }
  for (const std::size_t walkers : {std::size_t{1}, std::size_t{4}}) {
    // Declared before the walk and the enumerator, so it outlives both: their callbacks hold
    // references to it.
    ListingWitness witness;
    const EntrySettlePolicy scanner = testing::scannerLikePolicy(testing::deviceOf(root.path()));
    const EntrySettlePolicy policy = [&](std::string_view path, const struct stat& status) {
      std::lock_guard lock(witness.mutex);
      witness.settled.emplace(path);
      return scanner(path, status);
    };
    std::shared_ptr<LocalTreeWalk> walk = openLocalTreeWalk(root.path(), policy, walkers);
    ASSERT_NE(walk, nullptr);
    // Registered before the first step is drawn, since a folder listed earlier would never be
    // told.
    walk->tellBeforeListing([&](std::string_view path, int descriptor) {
      struct stat status {};
      EXPECT_EQ(fstat(descriptor, &status), 0);
      std::lock_guard lock(witness.mutex);
      witness.toldInodes[std::string(path)] = status.st_ino;
      // If a/file is already settled when "a" is told, the listing came first and the order is
      // broken.
      if (witness.settled.contains(std::string(path) + "/file")) {
        witness.toldAfterItsContents.emplace(path);
      }
    });
    FastLocalFilesystemEnumerator enumerator(walk);
    testing::walk(enumerator, policy, FilesystemPathNamespace::forRoot(root.path()));
    // Equal maps mean that no folder was left out, that the root was not told, and that each
    // descriptor was open on the very inode lstat saw at that path.
    EXPECT_EQ(witness.toldInodes, folders) << walkers << " walkers";
    EXPECT_TRUE(witness.toldAfterItsContents.empty()) << walkers << " walkers";
  }
}

}  // namespace
}  // namespace quorrel
