/*
 * Checks the listing queries on small trees built in memory: ranking files by size, walking nodes
 * and summing bytes by kind. The ranking queries take a root and a limit, and count regular files
 * while leaving out directories and symlinks. One test compares the ranked list with a full sort
 * of generated files, which serves as an independent answer. The others spell out their expected
 * results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/analysis/listing/Query.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using testing::directoryNode;
using testing::indexFileNode;
using testing::symlinkNode;

std::vector<std::string> pathsOf(const std::vector<Query::FileWithPath>& files) {
  std::vector<std::string> paths;
  for (const Query::FileWithPath& file : files) {
    paths.push_back(file.path);
  }
  return paths;
}

std::vector<std::string> namesOf(const Query::DepthFirstNodes& nodes) {
  std::vector<std::string> names;
  for (const IndexNodeView node : nodes) {
    names.push_back(std::string(node.name()));
  }
  return names;
}

TEST(Query, FilesWithPathsRankBySizeThenPath) {
  const IndexNode root = directoryNode("/", {indexFileNode("b", 10), indexFileNode("c", 5), symlinkNode("link", 99),
                                             directoryNode("a", {indexFileNode("x", 10), directoryNode("empty")})});
  // Both x and b have 10 bytes, so the path decides and /a/x precedes /b. The symlink is left out
  // although its 99 is the largest size in the tree.
  EXPECT_EQ(pathsOf(Query::filesWithPaths(root, "/", 2)), (std::vector<std::string>{"/a/x", "/b"}));
  EXPECT_EQ(pathsOf(Query::filesWithPaths(root, "/", 1)), (std::vector<std::string>{"/a/x"}));
  EXPECT_EQ(pathsOf(Query::filesWithPaths(root, "/", 10)), (std::vector<std::string>{"/a/x", "/b", "/c"}));
  // A root path with or without a trailing slash must give the same joined paths, with no doubled
  // slash.
  EXPECT_EQ(pathsOf(Query::filesWithPaths(root, "/mnt/", 1)), (std::vector<std::string>{"/mnt/a/x"}));
  EXPECT_EQ(pathsOf(Query::filesWithPaths(root, "/mnt", 1)), (std::vector<std::string>{"/mnt/a/x"}));
  EXPECT_TRUE(Query::filesWithPaths(root, "/", 0).empty());
  EXPECT_TRUE(Query::filesWithPaths(root, "/", -1).empty());
  const auto listed = Query::filesWithPaths(root, "/", 1);
  // The result must refer to the node inside the tree, not to an equal copy of it.
  EXPECT_TRUE(listed[0].node.isSameNode(*root.children().find("a")->children().find("x")));

  const IndexNode lone = indexFileNode("lone", 3);
  // A root that is itself a file is listed under the given path as it stands, without its name
  // appended again.
  EXPECT_EQ(pathsOf(Query::filesWithPaths(lone, "/some/lone", 5)), (std::vector<std::string>{"/some/lone"}));
}

TEST(Query, FilesWithPathsAreTheFirstOfTheWholeRank) {
  std::mt19937 random(3);
  IndexNode root = directoryNode("/r");
  std::vector<std::pair<std::int64_t, std::string>> all;
  for (int d = 0; d < 20; ++d) {
    IndexNode directory = directoryNode("d" + std::to_string(d));
    for (int f = 0; f < 20; ++f) {
      // Seven possible sizes across 400 files produce many ties, so the path order decides much of
      // the ranking. The fixed seed makes each run build the same tree.
      const std::int64_t size = static_cast<std::int64_t>(random() % 7);
      directory.addChild(indexFileNode("f" + std::to_string(f), size));
      // Negating the size lets the default pair order put larger files first and still sort equal
      // sizes by ascending path. Paths compare as text, so /r/d10 comes before /r/d2.
      all.emplace_back(-size, "/r/d" + std::to_string(d) + "/f" + std::to_string(f));
    }
    root.addChild(directory);
  }
  std::ranges::sort(all);
  std::vector<std::string> expected;
  for (std::size_t index = 0; index < 25; ++index) {
    expected.push_back(all[index].second);
  }
  EXPECT_EQ(pathsOf(Query::filesWithPaths(root, "/r", 25)), expected);
}

TEST(Query, LargestFilesAreNodesLargestFirst) {
  const IndexNode root = directoryNode("r", {indexFileNode("a", 3), indexFileNode("b", 9), symlinkNode("l", 50),
                                             directoryNode("d", {indexFileNode("c", 7), directoryNode("e")})});
  std::vector<std::int64_t> sizes;
  for (const IndexNode& node : Query::largestFiles(root, 2)) {
    sizes.push_back(node.size());
  }
  EXPECT_EQ(sizes, (std::vector<std::int64_t>{9, 7}));
  EXPECT_EQ(Query::largestFiles(root, 10).size(), 3U);
  EXPECT_TRUE(Query::largestFiles(root, 0).empty());
  // A file passed as the root counts as its own result.
  EXPECT_EQ(Query::largestFiles(indexFileNode("x", 1), 1).size(), 1U);
}

TEST(Query, WalksEveryNodeDepthFirstByName) {
  const IndexNode root = directoryNode("root", {indexFileNode("b", 1), directoryNode("a", {indexFileNode("c", 1)})});
  const Query::DepthFirstNodes nodes = Query::nodesDepthFirst(root);
  // A parent precedes its children and siblings go by name, so a and its child c come before b
  // although b was given first.
  EXPECT_EQ(namesOf(nodes), (std::vector<std::string>{"root", "a", "c", "b"}));
  EXPECT_EQ(namesOf(nodes), namesOf(nodes));  // each iteration starts afresh
  std::vector<std::string> visited;
  Query::forEachNode(root, [&](IndexNodeView node) { visited.push_back(std::string(node.name())); });
  // Sorted before comparing because forEachNode is held only to visiting the same nodes, not to an
  // order.
  std::ranges::sort(visited);
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "b", "c", "root"}));
}

TEST(Query, TotalsBytesByKindBelowANode) {
  const IndexNode root =
      directoryNode("r", {indexFileNode("a", 3), directoryNode("d", {indexFileNode("b", 4)}), symlinkNode("l", 1)});
  // Files add up across levels, 3 + 4 = 7. The directory entry stays 0 rather than repeating what
  // its contents hold.
  EXPECT_EQ(Query::bytesByKind(root),
            (std::map<NodeKind, std::int64_t>{{NodeKind::file, 7}, {NodeKind::directory, 0}, {NodeKind::symlink, 1}}));
  // The starting node is not counted, so a lone file of 10 bytes gives 0. The three kinds are
  // present in the map even when nothing was found.
  EXPECT_EQ(Query::bytesByKind(indexFileNode("f", 10)),
            (std::map<NodeKind, std::int64_t>{{NodeKind::file, 0}, {NodeKind::directory, 0}, {NodeKind::symlink, 0}}));
}

}  // namespace
}  // namespace quorrel
