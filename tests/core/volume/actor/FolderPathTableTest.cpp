#include "core/volume/actor/FolderPathTable.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

HardlinkID folder(std::uint64_t inode) { return {1, inode}; }

// /r (1) holds a (2), which holds b (3), which holds c (4).
FolderPathTable chainOfFolders() {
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

  table.store(folder(2), "/r/z", folder(1));
  EXPECT_EQ(table.path(folder(4)), "/r/z/b/c");
  EXPECT_FALSE(table.isAt(folder(4), "/r/a/b/c")) << "a place found before the move no longer holds";
  EXPECT_TRUE(table.isAt(folder(3), "/r/z/b"));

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
    FolderPathTable table = chainOfFolders();
    table.store(test.identity, path, test.parent);
    EXPECT_EQ(table.path(test.identity), path) << test.what;
    EXPECT_TRUE(table.isAt(test.identity, path)) << test.what;
    EXPECT_EQ(table.path(folder(3)), test.identity == folder(2) ? path + "/b" : "/r/a/b") << test.what;
  }
}

TEST(FolderPathTableTest, FoldersAtTheTopOfTheFileSystem) {
  FolderPathTable table(FilesystemIdentityDomain{1});
  table.store(folder(1), "/", std::nullopt);
  table.store(folder(2), "/usr", folder(1));
  table.store(folder(3), "/usr/share", folder(2));
  EXPECT_EQ(table.path(folder(3)), "/usr/share");
  EXPECT_TRUE(table.isAt(folder(2), "/usr"));
  EXPECT_FALSE(table.isAt(folder(2), "usr"));
  EXPECT_FALSE(table.isAt(folder(2), "//usr"));
}

}  // namespace
}  // namespace quorrel
