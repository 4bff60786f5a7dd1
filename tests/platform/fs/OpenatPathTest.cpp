/*
 * Tests openatPath, which opens a path below a root one component at a time and refuses links and
 * any way out of the root. Each test starts from the same small tree, with a folder beside the
 * root as the place that must stay out of reach. Failures carry a code for the reason and a cause
 * with the errno and the path where the walk stopped. Two tests also compare counts of open
 * descriptors, since a walk that stops midway must close what it had opened.
 */
#include "platform/fs/OpenatPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "tests/platform/fs/OpenDescriptors.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::openDescriptorCount;
using testing::TemporaryDirectory;

// root/dir/file, root/dir/sub/, root/link-to-dir -> dir, root/dir/link-to-file -> file,
// root/dir/escape -> ../../outside, and outside/secret beside the root.
class OpenatPathTest : public ::testing::Test {
 protected:
  // Folders come first and parents before children, because mkdir makes a single level and the
  // files need their folders. Link targets are relative to the folder holding the link: from
  // root/dir, "../../outside" climbs past the root to the folder beside it.
  OpenatPathTest() {
    root = directory / "root";
    mkdir(root.c_str(), 0755);
    mkdir((root + "/dir").c_str(), 0755);
    mkdir((root + "/dir/sub").c_str(), 0755);
    mkdir((directory / "outside").c_str(), 0755);
    directory.writeFile("root/dir/file", "inside");
    directory.writeFile("outside/secret", "secret");
    symlink("dir", (root + "/link-to-dir").c_str());
    symlink("file", (root + "/dir/link-to-file").c_str());
    symlink("../../outside", (root + "/dir/escape").c_str());
  }

  // Owns the whole tree, the outside folder included, and removes it when the test ends.
  TemporaryDirectory directory;
  std::string root;
};

// One row of the table; errorNumber is compared only when an error is expected, so successful rows
// leave it at 0.
struct OpenatCase {
  const char* below;  // the path below the root, "" for the root itself
  OpenatPathTarget target;
  std::optional<OpenatPathErrorCode> error;  // nothing: the open succeeds
  int errorNumber = 0;
};

TEST_F(OpenatPathTest, OpensWhatLiesBelowTheRootAndRefusesEverythingElse) {
  using enum OpenatPathErrorCode;
  // The errno alone does not settle the code. A link opened as a folder and a plain file used as a
  // folder both give ENOTDIR, yet the first is symbolicLink and the second componentUnavailable. A
  // link as the final file gives ELOOP instead. For "dir/../../outside/secret" the path goes down
  // one level and up two, which ends above the root.
  const OpenatCase cases[] = {
      {"dir/file", OpenatPathTarget::file, std::nullopt},
      {"dir/./sub/../file", OpenatPathTarget::file, std::nullopt},
      {"dir/sub", OpenatPathTarget::directory, std::nullopt},
      {"", OpenatPathTarget::directory, std::nullopt},
      {"", OpenatPathTarget::file, pathIsRoot, EINVAL},
      {"dir/link-to-file", OpenatPathTarget::file, symbolicLink, ELOOP},
      {"link-to-dir/file", OpenatPathTarget::file, symbolicLink, ENOTDIR},
      {"link-to-dir", OpenatPathTarget::directory, symbolicLink, ENOTDIR},
      {"dir/escape/secret", OpenatPathTarget::file, symbolicLink, ENOTDIR},
      {"../outside/secret", OpenatPathTarget::file, outsideRoot, EINVAL},
      {"dir/../../outside/secret", OpenatPathTarget::file, outsideRoot, EINVAL},
      {"dir/missing", OpenatPathTarget::file, componentUnavailable, ENOENT},
      {"dir/file/below", OpenatPathTarget::file, componentUnavailable, ENOTDIR},
      {"dir/file", OpenatPathTarget::directory, componentUnavailable, ENOTDIR},
  };
  // Taken before the first open and compared after the last, so a descriptor leaked by any row
  // shows up.
  const std::size_t descriptorsBefore = openDescriptorCount(directory.path());
  for (const OpenatCase& test : cases) {
    SCOPED_TRACE(test.below);
    // The root itself is passed without a trailing slash.
    const std::string path = *test.below == '\0' ? root : root + "/" + test.below;
    const auto opened = openatPath(root, path, test.target);
    if (!test.error) {
      ASSERT_TRUE(opened.has_value()) << opened.error().message();
      struct stat status {};
      ASSERT_EQ(fstat(opened->get(), &status), 0);
      EXPECT_EQ(S_ISDIR(status.st_mode), test.target == OpenatPathTarget::directory);
      // The opened descriptor belongs to this round of the loop and is closed before the next row.
      continue;
    }
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().code, *test.error) << opened.error().codeText();
    EXPECT_EQ(opened.error().cause.errorNumber, test.errorNumber);
  }
  EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore);
}

TEST_F(OpenatPathTest, ErrorsNameThePathWhereTheWalkStopped) {
  const auto link = openatPath(root, root + "/link-to-dir/file", OpenatPathTarget::file);
  ASSERT_FALSE(link.has_value());
  EXPECT_EQ(link.error().codeText(), "symbolic_link");
  // The walk ends at the link, so the error names the link and not the file requested behind it.
  EXPECT_EQ(link.error().cause.path, root + "/link-to-dir");
  EXPECT_EQ(link.error().message(),
            "\u201C" + root + "/link-to-dir\u201D is a symbolic link, which is never followed here.");

  // "deeper" is not reached: the error names the first component that is missing, not the full
  // path.
  const auto missing = openatPath(root, root + "/dir/missing/deeper");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().cause.path, root + "/dir/missing");
  EXPECT_EQ(missing.error().message(),
            "Could not open \u201C" + root + "/dir/missing\u201D: no such file or directory.");
}

TEST_F(OpenatPathTest, RootThatIsALinkOpensOnlyWhenResolved) {
  const std::string linkedRoot = directory / "linked-root";
  ASSERT_EQ(symlink("root", linkedRoot.c_str()), 0);

  // Taken as given, a root that is a link fails as rootUnavailable, which keeps it apart from a
  // link met further down.
  const auto asGiven = openatPath(linkedRoot, linkedRoot + "/dir/file", OpenatPathTarget::file);
  ASSERT_FALSE(asGiven.has_value());
  EXPECT_EQ(asGiven.error().code, OpenatPathErrorCode::rootUnavailable);
  EXPECT_EQ(asGiven.error().cause.path, linkedRoot);

  const auto resolved =
      openatPath(linkedRoot, linkedRoot + "/dir/file", OpenatPathTarget::file, OpenatPathRoot::resolved);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
  // Below the resolved root, links still stop the walk.
  const auto below =
      openatPath(linkedRoot, linkedRoot + "/link-to-dir/file", OpenatPathTarget::file, OpenatPathRoot::resolved);
  ASSERT_FALSE(below.has_value());
  EXPECT_EQ(below.error().code, OpenatPathErrorCode::symbolicLink);
}

TEST_F(OpenatPathTest, RootSlashWalksFromTheTopOfTheTree) {
  const auto opened = openatPath("/", root + "/dir/file", OpenatPathTarget::file);
  // A link anywhere on the way down from "/" (a symlinked temporary folder) stops this walk too.
  if (!opened && opened.error().code == OpenatPathErrorCode::symbolicLink) {
    GTEST_SKIP() << "the temporary folder lies behind a symbolic link";
  }
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
}

TEST_F(OpenatPathTest, NulBytesAreRefusedBeforeAnyCall) {
  // The length 10 covers "/dir", the NUL and "/file". Cut at the NUL, the path would name the
  // existing folder root/dir.
  const std::string withNul = root + std::string("/dir\0/file", 10);
  const auto opened = openatPath(root, withNul, OpenatPathTarget::file);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().code, OpenatPathErrorCode::invalidPath);
}

// The walk asks isActive before anything, after the root and before and after each component:
// stopping at any of those points ends it as cancelled with nothing left open.
TEST_F(OpenatPathTest, StopsAtEveryCheckWithNothingLeftOpen) {
  const std::string path = root + "/dir/sub";
  const std::size_t descriptorsBefore = openDescriptorCount(directory.path());
  int checks = 0;
  // Each round lets the callback say yes `allowed` times and then no, so the walk stops one check
  // later than in the round before. Rounds 0 to 5 are cancelled, and round 6 has enough to finish.
  for (int allowed = 0;; ++allowed) {
    SCOPED_TRACE(allowed);
    int asked = 0;
    const auto opened =
        openatPath(root, path, OpenatPathTarget::directory, OpenatPathRoot::asGiven, [&] { return asked++ < allowed; });
    // `opened` is still alive here, so a success accounts for exactly one more descriptor and a
    // cancelled walk for none.
    EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore + (opened.has_value() ? 1 : 0));
    if (opened.has_value()) {
      checks = asked;
      break;
    }
    // The loop has no upper bound; a fatal assertion ends it if the walk fails for some other
    // reason.
    ASSERT_EQ(opened.error().code, OpenatPathErrorCode::cancelled);
    EXPECT_EQ(opened.error().cause.errorNumber, ECANCELED);
  }
  EXPECT_EQ(checks, 6);  // first, after the root, and two around each of the two components
}

}  // namespace
}  // namespace quorrel
