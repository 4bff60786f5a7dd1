/*
 * These tests check a table that maps folder identities to paths, where a folder can be held as a
 * link to its parent plus a name, so that one store moves a whole subtree. They store folders
 * parents first, then compare path(), which builds the path, with isAt(), which confirms or denies
 * a given one. Moves and forgets follow, and both answers must change together for everything
 * below. The last test does this at scale against paths worked out independently in a plain
 * vector.
 */
#include "core/volume/actor/FolderPathTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorrel {
namespace {

// Device 1 matches the FilesystemIdentityDomain{1} the tables here are built with, so identities
// differ only by inode.
HardlinkID folder(std::uint64_t inode) { return {1, inode}; }

// /r (1) holds a (2), which holds b (3), which holds c (4).
FolderPathTable chainOfFolders() {
  // Parents go in before their children: a folder whose parent is not yet in the table keeps its
  // whole path and would not follow a later move.
  FolderPathTable table(FilesystemIdentityDomain{1});
  table.store(folder(1), "/r", std::nullopt);
  table.store(folder(2), "/r/a", folder(1));
  table.store(folder(3), "/r/a/b", folder(2));
  table.store(folder(4), "/r/a/b/c", folder(3));
  return table;
}

TEST(FolderPathTableTest, AFolderMovedCarriesEverythingBelowIt) {
  FolderPathTable table = chainOfFolders();
  EXPECT_EQ(table.path(folder(4)), "/r/a/b/c");
  EXPECT_TRUE(table.isAt(folder(4), "/r/a/b/c"));
  EXPECT_FALSE(table.isAt(folder(4), "/r/a/x/c"));

  // Storing a known identity again replaces its place. Folders 3 and 4 are not stored again, so
  // their new paths can only come through folder 2.
  table.store(folder(2), "/r/z", folder(1));
  EXPECT_EQ(table.path(folder(4)), "/r/z/b/c");
  EXPECT_FALSE(table.isAt(folder(4), "/r/a/b/c")) << "a place found before the move no longer holds";
  EXPECT_TRUE(table.isAt(folder(3), "/r/z/b"));

  // Folder 2 is now at /r/z, so forgetting it at /r/a must leave it alone; a late removal notice
  // for an old path cannot drop a moved folder.
  table.forget(folder(2), "/r/a");
  EXPECT_EQ(table.size(), 4U) << "only where the table has it";
  table.forget(folder(2), "/r/z");
  EXPECT_EQ(table.path(folder(2)), std::nullopt);
  EXPECT_EQ(table.path(folder(4)), std::nullopt) << "below a forgotten folder, nothing is known";
  EXPECT_FALSE(table.isAt(folder(4), "/r/z/b/c"));
}

TEST(FolderPathTableTest, AFolderThatCannotNameItsParentKeepsItsWholePath) {
  struct Case {
    const char* what;
    HardlinkID identity;
    std::optional<HardlinkID> parent;
  };
  // The path's folder part is /r/a/b/c, which is folder 4's place. {2, 4} has the right inode but
  // the wrong device, and folder 2 is at /r/a. The last two cases would close a loop of parents,
  // such as 2 to 4 to 3 and back to 2.
  const Case cases[] = {
      {"no parent", folder(5), std::nullopt},
      {"a parent on another device", folder(5), HardlinkID{2, 4}},
      {"a parent somewhere else", folder(5), folder(2)},
      {"a parent not in the table", folder(5), folder(40)},
      {"a folder inside itself, as a bind mount shows one", folder(4), folder(4)},
      {"a folder below its own descendant", folder(2), folder(4)},
  };
  const std::string path = "/r/a/b/c/d";
  for (const Case& test : cases) {
    // Each case needs a fresh chain, because the last two overwrite folders of it.
    FolderPathTable table = chainOfFolders();
    table.store(test.identity, path, test.parent);
    EXPECT_EQ(table.path(test.identity), path) << test.what;
    EXPECT_TRUE(table.isAt(test.identity, path)) << test.what;
    // Folder 3 hangs below folder 2, so only the last case moves it, to /r/a/b/c/d/b.
    EXPECT_EQ(table.path(folder(3)), test.identity == folder(2) ? path + "/b" : "/r/a/b") << test.what;
  }
}

TEST(FolderPathTableTest, FoldersAtTheTopOfTheFileSystem) {
  FolderPathTable table(FilesystemIdentityDomain{1});
  table.store(folder(1), "/", std::nullopt);
  // The root's path already ends in a slash, so joining it to "usr" must not add a second one.
  table.store(folder(2), "/usr", folder(1));
  table.store(folder(3), "/usr/share", folder(2));
  EXPECT_EQ(table.path(folder(3)), "/usr/share");
  EXPECT_TRUE(table.isAt(folder(2), "/usr"));
  EXPECT_FALSE(table.isAt(folder(2), "usr"));
  EXPECT_FALSE(table.isAt(folder(2), "//usr"));
}

TEST(FolderPathTableTest, APathSplitsIntoItsFolderAndNameOnlyWhenJoinedByOneSlash) {
  struct Case {
    const char* path;
    std::optional<std::pair<std::string_view, std::string_view>> split;
  };
  // For "/usr" the single slash is itself the folder above. A doubled or trailing slash gives no
  // split, since joining folder and name with one slash would not restore the same text.
  const Case cases[] = {
      {"/usr", std::pair{"/", "usr"}}, {"/r/a/b", std::pair{"/r/a", "b"}}, {"r/a", std::pair{"r", "a"}},
      {"/r//a", std::nullopt},         {"/r/a/", std::nullopt},            {"/", std::nullopt},
      {"name", std::nullopt},          {"", std::nullopt},
  };
  for (const Case& test : cases) {
    const std::optional<FolderPathTable::PathSplit> split = FolderPathTable::splitPath(test.path);
    ASSERT_EQ(split.has_value(), test.split.has_value()) << test.path;
    if (split) {
      EXPECT_EQ(split->above, test.split->first) << test.path;
      EXPECT_EQ(split->leaf, test.split->second) << test.path;
    }
  }
}

// Far more folders than the table remembers as confirmed, so that remembered places share slots.
TEST(FolderPathTableTest, EveryAnswerFollowsAMoveHoweverManyPlacesWereConfirmed) {
  constexpr std::uint64_t kFolders = 3000;
  // Slot 0 stays unused so that inodes index both vectors directly.
  std::vector<std::uint64_t> parents(kFolders + 1, 0);
  std::vector<std::string> paths(kFolders + 1);
  FolderPathTable table(FilesystemIdentityDomain{1});
  paths[1] = "/r";
  table.store(folder(1), paths[1], std::nullopt);
  for (std::uint64_t inode = 2; inode <= kFolders; ++inode) {
    // The remainder is at most inode - 2, so the parent is between 1 and inode - 1 and already
    // stored. Inode 2 gets 1, inode 3 gets 2 and inode 4 gets 3.
    parents[inode] = 1 + (inode * 7919) % (inode - 1);  // a scattered earlier folder
    paths[inode] = paths[parents[inode]] + "/f" + std::to_string(inode);
    table.store(folder(inode), paths[inode], folder(parents[inode]));
  }
  for (std::uint64_t inode = 1; inode <= kFolders; ++inode) {
    ASSERT_TRUE(table.isAt(folder(inode), paths[inode])) << inode;
  }

  // Folder 2 is renamed; everything below it moves along.
  const std::vector<std::string> before = paths;
  table.store(folder(2), "/r/moved", folder(1));
  paths[2] = "/r/moved";
  // Ascending order matters: a parent's number is lower, so its path is already updated when its
  // children read it.
  for (std::uint64_t inode = 3; inode <= kFolders; ++inode) {
    paths[inode] = paths[parents[inode]] + "/f" + std::to_string(inode);
  }
  int moved = 0;
  // The folders confirmed last are asked about first, while the table still remembers them.
  for (std::uint64_t inode = kFolders; inode >= 1; --inode) {
    EXPECT_EQ(table.path(folder(inode)), paths[inode]) << inode;
    EXPECT_TRUE(table.isAt(folder(inode), paths[inode])) << inode;
    // Only folder 2 and its descendants differ here; their old paths were confirmed earlier, so a
    // remembered place that outlived the move would show up as a wrong yes.
    if (before[inode] != paths[inode]) {
      moved += 1;
      EXPECT_FALSE(table.isAt(folder(inode), before[inode])) << inode;
    }
  }
  EXPECT_GT(moved, 100) << "the move reaches a good part of the tree";
}

}  // namespace
}  // namespace quorrel
