/*
 * Checks the path helpers in two groups. The lexical ones work on text alone and run from tables
 * of input and expected output, with empty strings, the root and repeated slashes as the edge
 * cases. The others depend on the process or the disk: the current directory, HOME, the password
 * database and real symbolic links.
 */
#include "platform/fs/FilePath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/fs/RealPath.h"
#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

// One row for a function from path to path, shared by the tables for standardizing, last component
// and parent.
struct FilePathCase {
  std::string_view input;
  std::string_view expected;
};

TEST(FilePath, StandardizesLexically) {
  // In "a/../../b" the first ".." cancels "a" and the second has nothing left to cancel, so it
  // stays: "../b". An absolute path drops such a surplus, so "/../../x" is "/x". A path that
  // cancels out becomes ".", while an empty input stays empty.
  for (const FilePathCase c : {FilePathCase{"//a//b/", "/a/b"}, {"/a/./b/../c", "/a/c"}, {"..", ".."}, {"/..", "/"},
                       {"/../../x", "/x"}, {"/", "/"}, {"///", "/"}, {"", ""}, {".", "."}, {"a/..", "."},
                       {"a/../../b", "../b"}, {"../../a/./", "../../a"}, {"a/b/", "a/b"},
                       {"/a/b/../../..", "/"}, {"/\xFF/./\xFE", "/\xFF/\xFE"}}) {
    EXPECT_EQ(standardizePath(c.input), c.expected) << c.input;
  }
}

TEST(FilePath, SplitsAndJoinsComponents) {
  EXPECT_EQ(pathComponents("//a//b/"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(pathComponents("a/b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(pathComponents("/").empty());
  EXPECT_TRUE(pathComponents("").empty());

  struct Join {
    std::string_view base, component, expected;
  };
  // Exactly one slash joins the parts, whichever side brings one. An empty side adds no slash, and
  // a component with a leading slash does not replace the base.
  for (const Join j : {Join{"/a", "b", "/a/b"}, {"/a/", "/b", "/a/b"}, {"/", "b", "/b"}, {"/a", "", "/a"},
                       {"", "b", "b"}, {"/home/u", "Library/Caches/*", "/home/u/Library/Caches/*"}}) {
    EXPECT_EQ(appendPathComponent(j.base, j.component), j.expected) << j.base << " + " << j.component;
  }

  for (const FilePathCase c : {FilePathCase{"/a/b", "b"}, {"/a/b/", "b"}, {"a", "a"}, {"/", "/"}, {"//", "/"}, {"", ""}}) {
    EXPECT_EQ(lastPathComponent(c.input), c.expected) << c.input;
  }
  // The root is its own parent, and a bare name has an empty parent rather than ".".
  for (const FilePathCase c : {FilePathCase{"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"a", ""}, {"a//b", "a"},
                       {"//a", "/"}}) {
    EXPECT_EQ(deletingLastPathComponent(c.input), c.expected) << c.input;
  }
}

TEST(FilePath, TrimsTrailingSlashesDownToOne) {
  EXPECT_EQ(trimmingTrailingSlashes("/"), "/");
  EXPECT_EQ(trimmingTrailingSlashes("//"), "/");
  EXPECT_EQ(trimmingTrailingSlashes("/a/b//"), "/a/b");
  EXPECT_EQ(trimmingTrailingSlashes("/a/b"), "/a/b");
  EXPECT_EQ(trimmingTrailingSlashes(""), "");
}

TEST(FilePath, InsideMeansEqualOrBelow) {
  struct Inside {
    std::string_view path, ancestor;
    bool expected;
  };
  // "/ab" shares the text "/a" but is a sibling, so a match must end at a component boundary. An
  // empty ancestor contains nothing.
  for (const Inside c : {Inside{"/a/b", "/a", true}, {"/a", "/a", true}, {"/ab", "/a", false}, {"/a", "/a/b", false},
                         {"/x", "/", true}, {"/a/b", "/a/", true}, {"/a", "", false}}) {
    EXPECT_EQ(isPathInside(c.path, c.ancestor), c.expected) << c.path << " in " << c.ancestor;
  }
}

TEST(FilePath, AbsolutePathJoinsTheCurrentDirectory) {
  // Given a null buffer, getcwd allocates one that the caller must free, hence the copy before the
  // call to free.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  const std::string current(cwd);
  std::free(cwd);
  EXPECT_EQ(absolutePath("a/b"), current + "/a/b");
  EXPECT_EQ(absolutePath("/x"), "/x");
}

// The environment belongs to the whole process, so HOME is saved before the test and put back
// afterwards, even when an assertion ends the test early.
class HomeDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) saved_ = home;
  }
  void TearDown() override {
    if (saved_) {
      setenv("HOME", saved_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }
  // Empty means HOME was not set at all, which TearDown restores by unsetting it rather than by
  // storing an empty value.
  std::optional<std::string> saved_;
};

TEST_F(HomeDirectory, PrefersHomeAndFallsBackToThePasswordDatabase) {
  setenv("HOME", "/somewhere/else", 1);
  EXPECT_EQ(homeDirectory(), "/somewhere/else");
  // Read while HOME holds a made-up path, so the later match with the fallback shows that neither
  // value came from HOME.
  const std::optional<std::string> passwordHome = currentUserHomeDirectoryPath();  // ignores $HOME
  unsetenv("HOME");
  const std::string fromDatabase = homeDirectory();
  EXPECT_FALSE(fromDatabase.empty());
  EXPECT_EQ(fromDatabase.front(), '/');
  EXPECT_EQ(passwordHome, fromDatabase);
}

TEST(RealPath, ResolvesLinksAndReportsMissingPaths) {
  testing::TemporaryDirectory directory;
  ASSERT_EQ(mkdir((directory / "target").c_str(), 0755), 0);
  ASSERT_EQ(symlink("target", (directory / "link").c_str()), 0);
  // The temporary folder may lie behind a link itself, so expectations build on its resolved path.
  const auto real = resolveRealPath(directory.path());
  ASSERT_TRUE(real.has_value());

  EXPECT_EQ(resolveRealPath(directory / "link/./"), *real + "/target");
  EXPECT_EQ(resolveRealPath(directory / "link/../link"), *real + "/target");
  const auto missing = resolveRealPath(directory / "link/missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code(), "not_found");
}

}  // namespace
}  // namespace quorrel
