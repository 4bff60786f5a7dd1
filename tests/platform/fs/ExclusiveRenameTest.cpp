/*
 * Tests the descriptor-based rename and the lookup of a folder's present path from its descriptor.
 * renameExclusive returns 0 or an errno value directly, so results are compared with EEXIST and
 * ENOENT. Both tests keep a folder open while names change around it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/fs/DescriptorPath.h"
#include "platform/fs/ExclusiveRename.h"
#include "platform/fs/FileDescriptor.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

// Reads at most 64 bytes, enough for the short texts here. A file that cannot be opened gives an
// empty string, so a match with non-empty text also shows that the file exists.
std::string renamedFileContents(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[64];
    text.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
    std::fclose(file);
  }
  return text;
}

TEST(ExclusiveRenameTest, MovesOnlyWhileTheDestinationNameIsFree) {
  const TemporaryDirectory directory;
  directory.writeFile("a", "first");
  directory.writeFile("taken", "second");

  EXPECT_EQ(renameExclusive(AT_FDCWD, (directory / "a").c_str(), AT_FDCWD, (directory / "taken").c_str()), EEXIST);
  EXPECT_EQ(renamedFileContents(directory / "taken"), "second") << "an item at the destination is never replaced";
  EXPECT_EQ(renamedFileContents(directory / "a"), "first");

  const FileDescriptor folder(open(directory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_EQ(renameExclusive(folder.get(), "a", folder.get(), "b"), 0);
  EXPECT_EQ(renamedFileContents(directory / "b"), "first");
  // "a" became "b" in the call before, so the source is missing although the destination "c" is
  // free.
  EXPECT_EQ(renameExclusive(folder.get(), "a", folder.get(), "c"), ENOENT);
}

TEST(DescriptorPathTest, FollowsTheFolderThroughRenamesAndForgetsItWhenRemoved) {
  const TemporaryDirectory directory;
  testing::makeDirectory(directory / "before");
  const FileDescriptor folder(open((directory / "before").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The expected path is made canonical because the temporary folder may itself lie behind a
  // symbolic link.
  const std::string base = std::filesystem::canonical(directory.path()).string();

  EXPECT_EQ(descriptorPath(folder.get()), base + "/before");
  ASSERT_EQ(rename((directory / "before").c_str(), (directory / "after").c_str()), 0);
  EXPECT_EQ(descriptorPath(folder.get()), base + "/after");
  ASSERT_EQ(rmdir((directory / "after").c_str()), 0);
  // The descriptor is still open, but the removed folder has no name left to report.
  EXPECT_EQ(descriptorPath(folder.get()), std::nullopt);
  EXPECT_EQ(descriptorPath(-1), std::nullopt);
}

}  // namespace
}  // namespace quorrel
