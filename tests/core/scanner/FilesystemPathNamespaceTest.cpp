/*
 * Checks the mapping between the root a user selected and the real path it resolves to. Paths
 * below the resolved root come back under the selected one, and paths outside it stay as they are.
 * The first two tests use fixed strings and need no such folders on disk; the last resolves a real
 * link.
 */
#include "core/scanner/FilesystemPathNamespace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(FilesystemPathNamespaceTest, MapsTheResolvedRootBackToTheSelectedForm) {
  const FilesystemPathNamespace pathNamespace{"/home/someone/Link/", "/srv/data"};
  const struct {
    const char* path;
    const char* selected;
  } cases[] = {
      {"/home/someone/Link", "/home/someone/Link/"},  // the stored form, trailing slash and all
      {"/home/someone/Link/a.txt", "/home/someone/Link/a.txt"},
      {"/srv/data", "/home/someone/Link/"},
      {"/srv/data/x/y", "/home/someone/Link/x/y"},
      {"/srv/database/x", "/srv/database/x"},  // a sibling sharing the prefix is outside
      {"/srv/dat", "/srv/dat"},
      {"/elsewhere/z", "/elsewhere/z"},
      {"/srv/data/new\nline/\xff", "/home/someone/Link/new\nline/\xff"},
  };
  for (const auto& [path, selected] : cases) {
    // For /srv/data/x/y the nine characters of the resolved root go and "/x/y" is put behind the
    // selected root, whose own trailing slash must not be doubled.
    EXPECT_EQ(pathNamespace.selectedPath(path), selected) << path;
  }
}

TEST(FilesystemPathNamespaceTest, RootsAtTheFilesystemRoot) {
  // The root "/" is its own separator: a match on the root plus another slash would look for "//"
  // and miss "/a".
  const FilesystemPathNamespace selectedSlash{"/", "/"};
  for (const char* path : {"/", "/a", "/a/b", "/srv/data"}) {
    EXPECT_EQ(selectedSlash.selectedPath(path), path);
  }
  // A link to "/" maps everything into itself.
  const FilesystemPathNamespace linkToSlash{"/mnt/everything", "/"};
  EXPECT_EQ(linkToSlash.selectedPath("/"), "/mnt/everything");
  EXPECT_EQ(linkToSlash.selectedPath("/etc/hosts"), "/mnt/everything/etc/hosts");
  // A path already in the selected form also lies below "/", so it has to be recognised first;
  // otherwise it would become /mnt/everything/mnt/everything/x.
  EXPECT_EQ(linkToSlash.selectedPath("/mnt/everything/x"), "/mnt/everything/x");
  // A link below "/" whose target is deeper.
  const FilesystemPathNamespace deeper{"/l", "/a/b//"};
  // Trailing slashes on the resolved root do not count, so /a/b/c still matches and leaves "/c".
  EXPECT_EQ(deeper.selectedPath("/a/b/c"), "/l/c");
}

TEST(FilesystemPathNamespaceTest, ResolvesLinksAndLeavesMissingPathsAlone) {
  testing::TemporaryDirectory directory;
  ASSERT_EQ(mkdir((directory / "real").c_str(), 0755), 0);
  ASSERT_EQ(symlink("real", (directory / "link").c_str()), 0);
  // The temporary directory may itself be reached through a link, so the expected paths are built
  // on its resolved form.
  const std::string canonicalDirectory = resolvedRealPath(directory.path());

  const FilesystemPathNamespace pathNamespace = FilesystemPathNamespace::forRoot(directory / "link");
  EXPECT_EQ(pathNamespace.selectedRootPath, directory / "link");
  EXPECT_EQ(pathNamespace.resolvedRootPath, canonicalDirectory + "/real");
  EXPECT_EQ(pathNamespace.selectedPath(canonicalDirectory + "/real/x"), directory / "link/x");

  // A path that cannot be resolved comes back as given, not empty.
  EXPECT_EQ(resolvedRealPath(directory / "missing/deeper"), directory / "missing/deeper");
}

}  // namespace
}  // namespace quorrel
