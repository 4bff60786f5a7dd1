/*
 * Runs a small folder tree through the sunburst engine and checks both results: the list of slices
 * and a map from path to the details behind each slice. Both layout tests use the same tree and
 * vary the depth limit. The remaining tests check how those details turn into color facts for one
 * mode, and how a layout key tells two layouts apart.
 */
#include "Quorrel/layout/SunburstLayoutEngine.h"

#include <gtest/gtest.h>

#include <numbers>

#include "Quorrel/layout/SunburstLayoutKey.h"
#include "tests/Quorrel/layout/TreemapTestTree.h"

namespace quorrel {
namespace {

using treemap_test::file;
using treemap_test::folder;

IndexNode sunburstEngineTree() {
  // Listed out of size order: Users adds up to 15 and must move ahead of Apps with 3, and a with
  // 10 ahead of b with 5.
  return folder("/", {file("Apps", 3), folder("Users", {file("b", 5), file("a", 10)}), file("empty", 0)});
}

TEST(SunburstLayoutEngineTest, BuildsPathsTopFoldersAndDepthsLargestFirst) {
  const auto [slices, info] = SunburstLayoutEngine::layout(sunburstEngineTree(), "/", 6, {0, 0, 300, 200});
  std::vector<std::string> ids;
  for (const auto& slice : slices) {
    ids.push_back(slice.id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"/", "/Users", "/Users/a", "/Users/b", "/Apps", "/empty"}));
  EXPECT_EQ(info.size(), 6u);
  // The root belongs to no top folder; a folder on the first level is its own, and nodes below
  // inherit it.
  EXPECT_EQ(info.at("/").topFolder, std::nullopt);
  EXPECT_EQ(info.at("/Users").topFolder, "Users");
  EXPECT_EQ(info.at("/Users").hierarchyDepth, 1);
  EXPECT_EQ(info.at("/Users/a"), (SunburstLayoutEngine::SliceInfo{NodeKind::file, "a", "Users", 2,
                                                                   treemap_test::testDate(), 6}));
  const auto& empty = slices.back();
  EXPECT_EQ(empty.startAngle, empty.endAngle);  // a 0-byte child is still laid out, with no arc
  EXPECT_EQ(empty.endAngle, 2 * std::numbers::pi);
  EXPECT_NEAR(slices[2].outerRadius, 100, 1e-12);  // rings fill the circle that fits 300 by 200
}

TEST(SunburstLayoutEngineTest, DepthLimitMakesTheNodeALeaf) {
  const auto [slices, info] = SunburstLayoutEngine::layout(sunburstEngineTree(), "/", 0, {0, 0, 300, 200});
  ASSERT_EQ(slices.size(), 1u);
  // At limit 0 one ring takes the whole radius, half of the shorter side: 200 / 2 = 100.
  EXPECT_EQ(slices[0], (SunburstLaidOutSlice{"/", 0, 2 * std::numbers::pi, 0, 0, 100}));
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info.at("/").hierarchyDepth, 0);
  EXPECT_EQ(info.at("/").topFolder, std::nullopt);

  const auto [deeper, deeperInfo] = SunburstLayoutEngine::layout(sunburstEngineTree(), "/", 1, {0, 0, 300, 200});
  // The root and its three children remain; /Users keeps its slice but loses a and b.
  EXPECT_EQ(deeper.size(), 4u);
  EXPECT_FALSE(deeperInfo.contains("/Users/a"));
}

TEST(SunburstLayoutEngineTest, SliceFactsHoldOnlyTheModesFact) {
  const SunburstLayoutEngine::SliceInfo info{NodeKind::file, "clip.mp4", "Movies", 3, treemap_test::testDate(), 14};
  EXPECT_EQ(info.semanticColorFacts(SemanticColorMode::fileKind, "/x/clip.mp4").fileKindCategory,
            FileKindCategory::video);
  // The path wins over the name: a file inside an .app folder counts as app. Without a path the
  // name decides.
  EXPECT_EQ(info.semanticColorFacts(SemanticColorMode::fileKind, "/Tools.app/clip.mp4").fileKindCategory,
            FileKindCategory::app);
  EXPECT_EQ(info.semanticColorFacts(SemanticColorMode::fileKind, std::nullopt).fileKindCategory,
            FileKindCategory::video);
  SemanticColorFacts topFolder;
  topFolder.topFolder = "Movies";
  // Comparing the whole struct also catches a field filled in for another mode.
  EXPECT_EQ(info.semanticColorFacts(SemanticColorMode::topFolder, "/p"), topFolder);
  SemanticColorFacts depth;
  depth.hierarchyDepth = 3;
  EXPECT_EQ(info.semanticColorFacts(SemanticColorMode::hierarchyDepth, "/p"), depth);
  SemanticColorFacts age;
  age.modifiedAt = treemap_test::testDate();
  EXPECT_EQ(info.semanticColorFacts(SemanticColorMode::modifiedAge, "/p"), age);
  EXPECT_EQ(info.semanticColorFacts(SemanticColorMode::growthDelta, "/p"), SemanticColorFacts{});
  EXPECT_EQ(info.semanticColorFacts(SemanticColorMode::recentWatchActivity, "/p"), SemanticColorFacts{});
}

TEST(SunburstLayoutKeyTest, PixelSizesRoundHalfAwayFromZeroAndEveryFieldCounts) {
  EXPECT_EQ(SunburstLayoutKey::pixelLength(100.5, 2), 201);
  EXPECT_EQ(SunburstLayoutKey::pixelLength(50.5, 2), 101);
  // 0.25 * 2 = 0.5 must give 1; rounding half to even would give 0.
  EXPECT_EQ(SunburstLayoutKey::pixelLength(0.25, 2), 1);
  const SunburstLayoutKey key{"/", "/Users", 4, 201, 101, ColorMode::dark, ColorTheme::casino,
                              SemanticColorMode::topFolder, 300, 0, std::nullopt};
  SunburstLayoutKey highlighted = key;
  highlighted.highlightedCategory = FileKindCategory::video;
  EXPECT_NE(key, highlighted);
  // Unequal keys may share a hash in general; this pair must not, which shows that the category
  // enters the hash.
  EXPECT_NE(SunburstLayoutKeyHash{}(key), SunburstLayoutKeyHash{}(highlighted));
  EXPECT_EQ(SunburstLayoutKeyHash{}(key), SunburstLayoutKeyHash{}(SunburstLayoutKey(key)));
}

}  // namespace
}  // namespace quorrel
