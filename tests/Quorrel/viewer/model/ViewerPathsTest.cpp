/*
 * Checks the functions that relate paths to an index tree and to each other, and the time keys
 * used for colouring by date. Lookups take a root node together with the absolute path it stands
 * for, and compare whole path components below that path. The tree is the same small one
 * throughout, with its root named either "projects" or "/", because a root of "/" has no component
 * of its own to strip. The remaining tests pass in plain paths and times and need no tree.
 */
#include "Quorrel/viewer/model/ViewerPaths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Quorrel/viewer/model/SemanticTimeKeys.h"

namespace quorrel {
namespace {

// Takes the children by value so that each can be moved into the new node. Nested calls therefore
// build a tree from the leaves up.
IndexNode pathsTestNode(std::string_view name, NodeKind kind, std::vector<IndexNode> children = {}) {
  IndexNode node(name, 1, Timestamp{}, kind, std::nullopt);
  for (IndexNode& child : children) {
    node.addChild(std::move(child));
  }
  return node;
}

// root/src/app/main.cpp, root/notes.txt; `rootName` is the root node's own name.
IndexNode pathsTestTree(std::string_view rootName) {
  return pathsTestNode(
      rootName, NodeKind::directory,
      {pathsTestNode("src", NodeKind::directory,
                     {pathsTestNode("app", NodeKind::directory, {pathsTestNode("main.cpp", NodeKind::file)})}),
       pathsTestNode("notes.txt", NodeKind::file)});
}

// Copies the name out of the view, so that an absent node compares as an empty optional and a
// found one by its text.
std::optional<std::string> foundName(std::optional<IndexNodeView> node) {
  return !node ? std::nullopt : std::optional<std::string>(node->name());
}

TEST(ViewerPathsTest, FindsNodesByExactNamesUnderTheRoot) {
  struct Case {
    std::string rootPath;
    std::string path;
    std::optional<std::string> found;  // the node's name; nothing when absent
    bool within;
  };
  // Being within the root is decided by the path alone, so src/gone counts as within though no
  // node is found. Repeated and trailing slashes are ignored, case matters, and a path that
  // continues below the file main.cpp finds nothing. /data/projects2 begins with the root's
  // characters but is a different folder, hence outside.
  const std::vector<Case> cases{
      {"/data/projects", "/data/projects", "projects", true},
      {"/data/projects", "/data/projects/", "projects", true},
      {"/data/projects", "/data/projects/src//app", "app", true},
      {"/data/projects", "/data/projects/src/app/", "app", true},
      {"/data/projects", "/data/projects/src/app/main.cpp", "main.cpp", true},
      {"/data/projects", "/data/projects/src/app/main.cpp/x", std::nullopt, true},
      {"/data/projects", "/data/projects/src/gone", std::nullopt, true},
      {"/data/projects", "/data/projects/SRC", std::nullopt, true},
      {"/data/projects", "/data/projects2", std::nullopt, false},
      {"/data/projects", "/data/projects2/src", std::nullopt, false},
      {"/data/projects", "/data", std::nullopt, false},
      {"/data/projects", "", std::nullopt, false},
      {"/data/projects", "data/projects/src", std::nullopt, false},
      {"/", "/", "/", true},
      {"/", "/src", "src", true},
      {"/", "//src///app", "app", true},
      {"/", "/nowhere", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rootPath + " | " + c.path);
    // The node carries just the last component of /data/projects; the lookup is told the full root
    // path separately.
    const IndexNode root = pathsTestTree(c.rootPath == "/" ? "/" : "projects");
    EXPECT_EQ(isWithinRoot(c.path, c.rootPath), c.within);
    EXPECT_EQ(foundName(findIndexNode(root, c.rootPath, c.path)), c.found);
    const IndexNodeView subtree = findSubtreeNode(root, c.rootPath, c.path);
    // A found node is compared by name, but the fallback by identity, so that another node with
    // the root's name would not pass.
    EXPECT_TRUE(c.found ? std::string(subtree.name()) == *c.found : subtree.isSameNode(root))
        << "a vanished or outside path falls back to the root";
  }
}

TEST(ViewerPathsTest, NearestExistingDirectoryIsTheDeepestSurvivingFolder) {
  const IndexNode root = pathsTestTree("projects");
  const std::string rootPath = "/data/projects";
  struct Case {
    std::string path;
    std::string nearest;
  };
  // A path to an existing folder comes back exactly as given, trailing slash included. A file
  // gives its parent, and gone/deeper/deepest climbs three levels to src/app. Paths outside the
  // root, relative or empty, give the root.
  const std::vector<Case> cases{
      {"/data/projects/src/app", "/data/projects/src/app"},
      {"/data/projects/src/app/main.cpp", "/data/projects/src/app"},
      {"/data/projects/notes.txt", "/data/projects"},
      {"/data/projects/src/app/gone/deeper/deepest", "/data/projects/src/app"},
      {"/data/projects/src/app/", "/data/projects/src/app/"},
      {"/data/projects2/src", "/data/projects"},
      {"/elsewhere", "/data/projects"},
      {"relative/path", "/data/projects"},
      {"", "/data/projects"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestExistingDirectory(&root, rootPath, c.path), c.nearest) << c.path;
  }
  // With no tree nothing is known to exist, so even a path below the root falls back to it.
  EXPECT_EQ(nearestExistingDirectory(nullptr, rootPath, "/data/projects/src"), rootPath) << "without a snapshot";

  const IndexNode volume = pathsTestTree("/");
  EXPECT_EQ(nearestExistingDirectory(&volume, "/", "/src/app/gone"), "/src/app");
  // Climbing from /gone must stop at "/"; simply cutting at the last slash would leave an empty
  // path.
  EXPECT_EQ(nearestExistingDirectory(&volume, "/", "/gone"), "/");
}

TEST(ViewerPathsTest, DisplayPathsAndChainsBetweenLocations) {
  // Below the base, the rest of the path is shown. The base itself and a path outside it are shown
  // by their last component, so /m2/Music gives "Music" and is not taken to lie under /m. "/" has
  // no such component and is shown as it is.
  EXPECT_EQ(relativeDisplayPath("/m/Music/Live", "/m"), "Music/Live");
  EXPECT_EQ(relativeDisplayPath("/m", "/m"), "m");
  EXPECT_EQ(relativeDisplayPath("/m2/Music", "/m"), "Music");
  EXPECT_EQ(relativeDisplayPath("/Users/a", "/"), "Users/a");
  EXPECT_EQ(relativeDisplayPath("/", "/"), "/");

  struct Case {
    std::string from;
    std::string to;
    std::string bound;
    std::string common;
    std::vector<std::string> chain;
  };
  // The chain climbs from the start to the common ancestor and then descends to the target,
  // leaving out the start and including the target. From /v/a/b to /v/c/d it is /v/a, /v, /v/c,
  // /v/c/d, and between equal paths it is empty. /v/ab and /v/a share no folder beyond /v, because
  // whole components are compared.
  const std::vector<Case> cases{
      {"/v/a/b", "/v/c/d", "/v", "/v", {"/v/a", "/v", "/v/c", "/v/c/d"}},
      {"/v/a/b", "/v/a/b", "/v", "/v/a/b", {}},
      {"/v/a", "/v/a/b/c", "/v", "/v/a", {"/v/a/b", "/v/a/b/c"}},
      {"/v/a/b", "/v", "/v", "/v", {"/v/a", "/v"}},
      {"/v/ab/x", "/v/a/y", "/v", "/v", {"/v/ab", "/v", "/v/a", "/v/a/y"}},
      {"/a/b", "/c", "/", "/", {"/a", "/", "/c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    EXPECT_EQ(commonAncestorPath(c.from, c.to, c.bound), c.common);
    EXPECT_EQ(ancestorPathChain(c.from, c.to, c.bound), c.chain);
  }
}

TEST(ViewerPathsTest, ReferenceTimesRiseToTheNextFiveMinuteBucketForDateModesOnly) {
  const auto at = [](std::int64_t seconds) { return Timestamp{std::chrono::seconds(seconds)}; };
  // A bucket is 300 seconds: 1,000,000,001 lies just past 3,333,333 buckets and rises to 3,333,334
  // × 300 = 1,000,000,200. A time already on a boundary stays there, as the next line shows.
  EXPECT_EQ(semanticReferenceTimeBucket(SemanticColorMode::modifiedAge, at(1'000'000'001)), 1'000'000'200);
  EXPECT_EQ(semanticReferenceTimeBucket(SemanticColorMode::recentWatchActivity, at(1'000'000'200)), 1'000'000'200);
  EXPECT_EQ(semanticReferenceTimeBucket(SemanticColorMode::modifiedAge,
                                        at(1'000'000'199) + std::chrono::milliseconds(999)),
            1'000'000'200)
      << "fractions are cut before rounding up";
  // Modes that do not depend on the current time get the constant 0, so the passing of time does
  // not change their key.
  EXPECT_EQ(semanticReferenceTimeBucket(SemanticColorMode::fileKind, at(1'000'000'001)), 0);
  EXPECT_EQ(semanticReferenceTimeBucket(SemanticColorMode::growthDelta, at(1'000'000'001)), 0);

  // The baseline is kept to the second, without buckets, and counts for modifiedAge;
  // recentWatchActivity gives 0 here although its reference time is bucketed above.
  EXPECT_EQ(semanticBaselineTimeKey(SemanticColorMode::modifiedAge, at(1'234)), 1'234);
  EXPECT_EQ(semanticBaselineTimeKey(SemanticColorMode::modifiedAge, std::nullopt), 0);
  EXPECT_EQ(semanticBaselineTimeKey(SemanticColorMode::recentWatchActivity, at(1'234)), 0);
}

}  // namespace
}  // namespace quorrel
