/*
 * Checks which rectangles TreemapHighlights lights for a file kind, a search or a selection, and
 * how a cap shortens the result. The tests hand it small lists of laid-out tiles and compare the
 * rects that come back, in order. Tiles are placed at different x positions where order or
 * identity matters, so an x value tells which tile was lit. Selection also needs the containers,
 * the shown folder and the size of the render, with an interaction index as an optional input.
 */
#include "Quorrel/viewer/visualizations/TreemapHighlights.h"

#include <gtest/gtest.h>

#include "tests/Quorrel/viewer/visualizations/TreemapTestTiles.h"

namespace quorrel {
namespace {

using Leaves = std::vector<TreemapLayoutSnapshot::LaidOutLeaf>;

// Tile i sits at x = i, so the x of a returned rect is the index of the leaf it came from.
Leaves videoTiles(int count) {
  Leaves leaves;
  for (int i = 0; i < count; ++i) {
    leaves.push_back(treemapTestLeaf("/r/clip" + std::to_string(i) + ".mp4", {static_cast<double>(i), 0, 1, 1}));
  }
  return leaves;
}

TEST(TreemapHighlights, TheCategoryHighlightIsCappedAndSaysSoOnlyBeyondTheCap) {
  // As many matches as the cap allows is not a cut: the limited flag stays off until a match has
  // to be left out.
  const auto exactly = TreemapHighlights::category(videoTiles(20'000), FileKindCategory::video, 20'000);
  EXPECT_EQ(exactly.rects.size(), 20'000U);
  EXPECT_FALSE(exactly.limited);
  const auto beyond = TreemapHighlights::category(videoTiles(20'001), FileKindCategory::video, 20'000);
  EXPECT_EQ(beyond.rects.size(), 20'000U);
  EXPECT_TRUE(beyond.limited);
  // The last rect is leaf 19,999, so the first 20,000 matches are kept in order and the one at x =
  // 20,000 is dropped.
  EXPECT_EQ(beyond.rects.back().x, 19'999);
  // A negative cap acts like zero: nothing is lit, and limited is set because three matches were
  // left out.
  const auto negative = TreemapHighlights::category(videoTiles(3), FileKindCategory::video, -5);
  EXPECT_TRUE(negative.rects.empty());
  EXPECT_TRUE(negative.limited);
}

TEST(TreemapHighlights, AFolderTileMatchesByTheKindsItHoldsAndCapacityTilesNever) {
  auto folder = treemapTestLeaf("/r/movies.mp4", {0, 0, 10, 10}, NodeKind::directory);
  // The folder's name ends in .mp4, yet it must stay dark: for a folder the set of contained kinds
  // decides, not the name.
  folder.containedCategories = SmallEnumSet<FileKindCategory>{};  // present but empty: never
  auto holding = treemapTestLeaf("/r/media", {10, 0, 10, 10}, NodeKind::directory);
  holding.containedCategories = SmallEnumSet<FileKindCategory>{FileKindCategory::video};
  auto capacity = treemapTestCapacityLeaf(true, {20, 0, 10, 10}, 100);
  // The capacity tile is given the video kind on purpose, so its absence from the result can only
  // come from its being a capacity tile.
  capacity.containedCategories = SmallEnumSet<FileKindCategory>{FileKindCategory::video};
  const Leaves leaves{folder, holding, capacity};
  const auto lit = TreemapHighlights::category(leaves, FileKindCategory::video, 20'000);
  EXPECT_EQ(lit.rects, std::vector<LayoutRect>{holding.rect});
}

TEST(TreemapHighlights, TheSearchHighlightFollowsItsMode) {
  const Leaves leaves{treemapTestLeaf("/r/a", {0, 0, 1, 1}), treemapTestLeaf("/r/b", {1, 0, 1, 1}),
                      treemapTestLeaf("/r/c", {2, 0, 1, 1}), treemapTestCapacityLeaf(true, {3, 0, 1, 1}, 5)};
  InvestigationPresentationState search;
  search.isActive = true;
  // /r/a at x = 0 is a match, /r/b at x = 1 is context, and /r/c at x = 2 is neither.
  search.matchedPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/r/a"});
  search.contextPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/r/b"});
  const auto xs = [](const TreemapHighlights::Lit& lit) {
    std::vector<double> result;
    for (const auto& rect : lit.rects) {
      result.push_back(rect.x);
    }
    return result;
  };
  search.mode = InvestigationFilterMode::highlightOnly;
  // Highlighting lights the matches together with their context, but not unrelated tiles or the
  // capacity tile.
  EXPECT_EQ(xs(TreemapHighlights::filter(leaves, search, 20'000)), (std::vector<double>{0, 1}));
  search.mode = InvestigationFilterMode::excludeMatches;  // the capacity tile is lit with the rest
  // Only the match at x = 0 drops out. Context counts as an ordinary tile in this mode, so x = 1
  // is lit too.
  EXPECT_EQ(xs(TreemapHighlights::filter(leaves, search, 20'000)), (std::vector<double>{1, 2, 3}));
  // Three tiles qualify, so a cap of 1 keeps the first, at x = 1, and reports the cut.
  const auto capped = TreemapHighlights::filter(leaves, search, 1);
  EXPECT_EQ(xs(capped), std::vector<double>{1});
  EXPECT_TRUE(capped.limited);
}

TEST(TreemapHighlights, SelectionResolvesToTheNearestDrawnAreaOnceEach) {
  const Leaves leaves{treemapTestLeaf("/r/docs/a.txt", {0, 0, 50, 50}), treemapTestLeaf("/r/pack", {50, 0, 50, 50}, NodeKind::directory),
                      treemapTestCapacityLeaf(true, {0, 50, 100, 50}, 10)};
  const std::vector<TreemapLayoutSnapshot::LaidOutContainer> containers{{"/r/docs", 1, {0, 0, 50, 50}}};
  const TreemapInteractionIndex index(leaves, containers, 100, 100);
  const std::pair<double, double> size{100, 100};
  const auto rects = [&](std::set<std::string> selected) {
    return TreemapHighlights::selection(selected, &index, leaves, containers, "/r", size);
  };
  EXPECT_EQ(rects({"/r/docs"}), std::vector<LayoutRect>{containers[0].rect});
  // Two files inside one folder drawn as one tile: one outline.
  EXPECT_EQ(rects({"/r/pack/x", "/r/pack/y/z"}), std::vector<LayoutRect>{leaves[1].rect});
  // The shown folder has no tile or container of its own here, so selecting it outlines the full
  // 100 by 100 render.
  EXPECT_EQ(rects({"/r"}), (std::vector<LayoutRect>{{0, 0, 100, 100}}));
  EXPECT_TRUE(rects({"/elsewhere/file"}).empty());
  EXPECT_TRUE(rects({""}).empty());
  // Without an index a temporary one answers alike; without a matching render nothing.
  EXPECT_EQ(TreemapHighlights::selection({"/r/pack/x"}, nullptr, leaves, containers, "/r", size),
            std::vector<LayoutRect>{leaves[1].rect});
  // The size is what marks a matching render: without it nothing is outlined, even though /r/pack
  // has a tile and the index is at hand.
  EXPECT_TRUE(TreemapHighlights::selection({"/r/pack"}, &index, leaves, containers, "/r", std::nullopt).empty());
  EXPECT_EQ(TreemapHighlights::capacityTileRects(leaves), std::vector<LayoutRect>{leaves[2].rect});
}

TEST(TreemapHighlights, TheMultiSelectionWinsOverThePrimaryPath) {
  // The primary path /a is not merged into a multi-selection; it counts only when that set is
  // empty.
  EXPECT_EQ(TreemapHighlights::effectiveSelection("/a", {"/b", "/c"}), (std::set<std::string>{"/b", "/c"}));
  EXPECT_EQ(TreemapHighlights::effectiveSelection("/a", {}), std::set<std::string>{"/a"});
  EXPECT_TRUE(TreemapHighlights::effectiveSelection(std::nullopt, {}).empty());
}

}  // namespace
}  // namespace quorrel
