/*
 * Covers three file helpers against real temporary folders: listing a directory with a stat record
 * per entry, renaming without replacing, and reading a file whole. The rename test uses the
 * whole-file reader to see which contents ended up under which name.
 */
#include "platform/fs/DirectoryListing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/fs/ExclusiveRename.h"
#include "platform/fs/WholeFileRead.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

TEST(DirectoryListing, ListsHiddenItemsAndDescribesLinksThemselves) {
  TemporaryDirectory folder;
  folder.writeFile(".hidden", "ab");
  testing::makeDirectory(folder / "sub");
  // The target text is relative to the link's own folder, so the link leads to a real directory.
  // Following it would report a directory and hide the link.
  ASSERT_EQ(::symlink("sub", (folder / "link").c_str()), 0);

  auto entries = listDirectory(folder.path());
  ASSERT_TRUE(entries) << entries.error().message();
  // Sorting makes the indexes below independent of the order the listing returns: ".hidden",
  // "link", "sub".
  std::ranges::sort(*entries, {}, &DirectoryListingEntry::name);
  ASSERT_EQ(entries->size(), 3u) << "no . or ..";
  EXPECT_EQ((*entries)[0].name, ".hidden");
  EXPECT_EQ((*entries)[0].stat->size, 2u);
  EXPECT_TRUE((*entries)[1].stat->isSymbolicLink()) << "the link, not the folder it names";
  EXPECT_TRUE((*entries)[2].stat->isDirectory());

  auto missing = listDirectory(folder / "none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), FileErrorCode::notFound);
  EXPECT_EQ(listDirectory(folder / ".hidden").error().kind(), FileErrorCode::notADirectory);
}

TEST(ExclusiveRename, MovesOnlyOntoAFreeName) {
  TemporaryDirectory folder;
  const std::string from = folder.writeFile("from", "new");
  const std::string taken = folder.writeFile("taken", "old");

  auto refused = renameWithoutReplacing(from, taken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), FileErrorCode::exists);
  EXPECT_EQ(readWholeFile(taken), "old") << "the existing file is never replaced";

  ASSERT_TRUE(renameWithoutReplacing(from, folder / "free"));
  EXPECT_EQ(readWholeFile(folder / "free"), "new");
  // The old name must be gone, which tells a move from a copy.
  EXPECT_EQ(readWholeFile(from).error().kind(), FileErrorCode::notFound);
}

TEST(WholeFileRead, ReadsFilesLargerThanOneChunk) {
  TemporaryDirectory folder;
  const std::string contents(200'000, 'x');
  EXPECT_EQ(readWholeFile(folder.writeFile("big", contents)), contents);
  // An empty file is a success holding an empty string, not an error.
  EXPECT_EQ(readWholeFile(folder.writeFile("empty")), "");
}

}  // namespace
}  // namespace quorrel
