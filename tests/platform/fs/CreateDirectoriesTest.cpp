/*
 * Builds a three-level chain of folders and repeats the call on it, then puts a file in the way,
 * to pin down when createDirectories succeeds and which error it gives.
 */
#include "platform/fs/CreateDirectories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(CreateDirectories, CreatesMissingParentsWithTheModeAndAcceptsExistingFolders) {
  testing::TemporaryDirectory root;
  const std::string deep = root / "a/b/c";
  ASSERT_TRUE(createDirectories(deep, 0700).has_value());
  ASSERT_TRUE(createDirectories(deep, 0700).has_value());
  struct stat info {};
  // Looks at the topmost new parent, not the leaf: the requested mode must reach the intermediate
  // folders too.
  ASSERT_EQ(stat((root / "a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(CreateDirectories, RefusesAFileInThePath) {
  testing::TemporaryDirectory root;
  root.writeFile("file");
  // The file is tried as the last component and as a parent; both must give the same error kind.
  for (const std::string& path : {root / "file", root / "file/below"}) {
    auto created = createDirectories(path, 0700);
    ASSERT_FALSE(created.has_value()) << path;
    EXPECT_EQ(created.error().kind(), FileErrorCode::notADirectory) << path;
  }
}

}  // namespace
}  // namespace quorrel
