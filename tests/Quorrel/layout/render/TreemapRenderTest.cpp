/*
 * Checks the treemap's hit-testing index on hand-made tiles, then the finished render on a small
 * tree drawn offscreen. The index keeps positions into the leaf array, not the tiles themselves,
 * so each lookup is handed that array again. The render tests take the same leaves as their
 * reference: pixels and hits must agree with the leaf rectangles, and the retained data must add
 * up from them. Updates to a render must replace only the parts they change and share the rest.
 */
#include "Quorrel/layout/render/TreemapRender.h"

#include <gtest/gtest.h>

#include <QColor>

#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/layout/TreemapTestTree.h"

namespace quorrel {
namespace {

using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;
using treemap_test::file;
using treemap_test::folder;

// Only path and rectangle are set; the other fields keep their defaults, so the index tests cannot
// depend on name, kind or size.
Leaf indexedLeaf(std::string path, LayoutRect rect) {
  Leaf leaf;
  leaf.path = std::move(path);
  leaf.rect = rect;
  return leaf;
}

// The cell count is the extent divided by 24, held within limits: 1200 / 24 gives 50 rows and 480
// / 24 gives 20, while 3000 / 24 = 125 is cut to 96 columns and 100 / 24, about 4, is raised to
// 16.
TEST(TreemapInteractionIndexTest, TheGridHasCellsOfAbout24PointsWithinItsLimits) {
  struct Case {
    double width, height;
    std::size_t columns, rows;
    double indexedWidth, indexedHeight;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // Zero, negative and NaN extents are indexed as 1, so the grid never has an empty or undefined
  // size. An infinite width is kept as the width but gets the minimum of 16 columns, not the
  // maximum.
  const std::vector<Case> cases{{100, 50, 16, 16, 100, 50},     {3000, 1200, 96, 50, 3000, 1200},
                                {0, 0, 16, 16, 1, 1},           {-4, std::nan(""), 16, 16, 1, 1},
                                {infinity, 480, 16, 20, infinity, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const TreemapInteractionIndex index({}, {}, c.width, c.height);
    EXPECT_EQ(index.columns(), c.columns);
    EXPECT_EQ(index.rows(), c.rows);
    EXPECT_EQ(index.width(), c.indexedWidth);
    EXPECT_EQ(index.height(), c.indexedHeight);
    // The smallest indexed view is 1 x 1, so this point lies inside the view in each case; nothing
    // is found because there are no leaves.
    EXPECT_EQ(index.leafIndex(0.5, 0.5, {}), std::nullopt);
  }
}

TEST(TreemapInteractionIndexTest, APointHitsTheTopmostTileUnderItAndNothingOutside) {
  // Later tiles lie on top of earlier ones. "/r/over" covers 10 to 30 both ways inside "/r/a", so
  // (15, 15) gives position 2 while (25, 40), below it, still gives 0.
  const std::vector<Leaf> leaves{indexedLeaf("/r/a", {0, 0, 50, 50}), indexedLeaf("/r/b", {50, 0, 50, 50}),
                                 indexedLeaf("/r/over", {10, 10, 20, 20}),
                                 indexedLeaf(std::string(TreemapLayoutEngine::freeSpacePath), {100, 0, 20, 50}),
                                 indexedLeaf("/r/offscreen", {200, 0, 20, 20})};
  const TreemapInteractionIndex index(leaves, {}, 120, 50);
  struct Probe {
    double x, y;
    std::optional<std::size_t> hit;
  };
  const std::vector<Probe> probes{
      {25, 40, 0},  {75, 25, 1},  {15, 15, 2},  {0, 0, 0},  {50, 0, 1},  // minimum edges are inside
      {110, 25, std::nullopt},  // free space is never hit
      {-1, 10, std::nullopt},   {121, 10, std::nullopt}, {10, 50.5, std::nullopt},
      {120, 50, std::nullopt},  // inside the view, but the free-space tile ends there
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(index.leafIndex(probe.x, probe.y, leaves), probe.hit) << probe.x << "," << probe.y;
  }
  // Indices outside the array given are skipped.
  EXPECT_EQ(index.leafIndex(75, 25, std::span<const Leaf>(leaves).first(1)), std::nullopt);
  // A tile is entered in every cell it reaches, the next one too when it ends on a boundary.
  EXPECT_EQ(index.bucket(15, 15), (std::vector<std::size_t>{3}));
}

// A tile 79.9 points wide is refused however tall it is, and 80 x 30 is just enough. Candidates
// keep the leaf order, so with position 0 refused the 250 places go to positions 1 to 250 and the
// last ten tiles are dropped.
TEST(TreemapInteractionIndexTest, AtMost250LargeEnoughTilesAreOfferedForLabels) {
  std::vector<Leaf> leaves{indexedLeaf("/r/narrow", {0, 0, 79.9, 200})};
  for (int index = 0; index < 260; ++index) {
    leaves.push_back(indexedLeaf("/r/f" + std::to_string(index), {0, 0, 80, 30}));
  }
  const TreemapInteractionIndex index(leaves, {}, 100, 100);
  ASSERT_EQ(index.labelLeafIndices().size(), TreemapInteractionIndex::kMaximumLabelLeaves);
  EXPECT_EQ(index.labelLeafIndices().front(), 1U);
  EXPECT_EQ(index.labelLeafIndices().back(), 250U);
}

TEST(TreemapInteractionIndexTest, APathFindsItsTileOrItsNearestLaidOutAncestor) {
  std::vector<Leaf> leaves{indexedLeaf("/Volumes/Data/Projects", {0, 0, 10, 10}), indexedLeaf("notes", {0, 0, 1, 1})};
  // Only the first tile gets a fact, so the lookup for "notes" below shows that a tile without a
  // fact gives no value, just as a path without a tile does.
  leaves[0].deltaTreemapFact = std::make_shared<const DeltaTreemapCurrentFact>(
      DeltaTreemapCurrentFact{"/Volumes/Data/Projects", NodeKind::directory, 0, std::nullopt, std::nullopt, {}});
  const TreemapInteractionIndex index(leaves, {}, 10, 10);
  // The path itself is tried first, then one parent after another. A relative path climbs the same
  // way, and the search ends with no result once no parent is left, as for the empty path.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"/Volumes/Data/Projects/app/main.c", "/Volumes/Data/Projects"},
      {"/Volumes/Data/Projects/", std::nullopt},  // the trailing slash is ignored when going up
      {"/Volumes/Data/Projects", "/Volumes/Data/Projects"},
      {"/Volumes/Data/Other/x", std::nullopt},
      {"notes/inner", "notes"},
      {"", std::nullopt},
  };
  for (const auto& [path, expected] : cases) {
    const auto leaf = index.leafForPathOrAncestor(path, leaves);
    EXPECT_EQ(leaf ? std::optional(leaf->path) : std::nullopt, expected) << path;
  }
  EXPECT_TRUE(index.deltaTreemapFact("/Volumes/Data/Projects", leaves).has_value());
  EXPECT_FALSE(index.deltaTreemapFact("/Volumes/Data/Projects/app", leaves).has_value()) << "ancestors are not tried";
  EXPECT_FALSE(index.deltaTreemapFact("notes", leaves).has_value());
}

// Both tiles have the same path, so the x of the rectangle tells which one was found.
TEST(TreemapInteractionIndexTest, OfTwoTilesOfOnePathTheLaterOneIsFound) {
  const std::vector<Leaf> leaves{indexedLeaf("/r/a", {0, 0, 10, 10}), indexedLeaf("/r/a", {10, 0, 10, 10})};
  const TreemapInteractionIndex index(leaves, {}, 20, 10);
  EXPECT_EQ(index.leafForPathOrAncestor("/r/a", leaves)->rect.x, 10);
  // One path entry, 256 buckets, no label, and bucket entries: cells are 1.25 x 0.625 points, so
  // the first tile reaches columns 0 to 8 and the second 8 to 15, each in all 16 rows.
  const std::uint64_t entries = 9 * 16 + 8 * 16;
  // The two tiles share one path entry, which makes 1 + 256 + 272 = 529 elements. The second tile
  // ends at x 20, the edge of the view, and is held to the last column, 15.
  EXPECT_EQ(index.retainedDataElementCount(), 1U + 256U + entries);
  // Each bucket and each bucket entry counts 8 bytes: 24 + 2048 + 2176 = 4248.
  EXPECT_EQ(index.estimatedRetainedBytes(), 24U + 8U * 256U + 8U * entries);
}

// Root and zoomed path are the same, so the whole tree is shown. The free bytes add a free-space
// tile to the leaves.
TreemapLayoutKey renderKey() {
  TreemapLayoutKey key;
  key.rootPath = "/r";
  key.zoomedPath = "/r";
  key.freeSpaceBytes = 100;
  return key;
}

// Four files with sizes adding up to 900; together with the free-space tile they make the five
// leaves expected below. "src" is the one folder beneath the root.
IndexNode renderTree() {
  return folder("r", {file("movie.mp4", 500), folder("src", {file("main.cpp", 200), file("util.cpp", 100)}),
                      file("song.mp3", 100)});
}

TEST(TreemapRenderTest, TheTileUnderAPointIsTheOneDrawnThere) {
  ensureOffscreenApplication();
  const TreemapRender render =
      TreemapRender::render(renderKey(), renderTree(), "/r", {0, 0, 400, 250}, ColorMode::dark, 2);
  ASSERT_NE(render.interactionIndex, nullptr);
  // At scale 2 the 400 points become 800 pixels, while the size in points stays as it was asked
  // for.
  EXPECT_EQ(render.bitmap->pixels.width(), 800);
  EXPECT_EQ(render.bitmap->widthPoints, 400);
  const auto& leaves = *render.leaves;
  ASSERT_EQ(leaves.size(), 5U);
  for (std::size_t index = 0; index < leaves.size(); ++index) {
    const Leaf& leaf = leaves[index];
    const double x = leaf.rect.x + leaf.rect.width / 2;
    const double y = leaf.rect.y + leaf.rect.height / 2;
    if (TreemapLayoutEngine::isFreeSpacePath(leaf.path)) {
      EXPECT_EQ(render.interactionIndex->leafIndex(x, y, leaves), std::nullopt);
      continue;
    }
    EXPECT_EQ(render.interactionIndex->leafIndex(x, y, leaves), index) << leaf.path;
    // The expected colour is worked out again from the leaf's own name, path and kind, so a tile
    // painted with another tile's colour would show up.
    const SRGBComponents rgb =
        FileKindPalette::jitteredColor(leaf.name.view(), leaf.path, leaf.kind, ColorMode::dark, ColorTheme::casino)
            .sRGBComponents();
    // Leaf rectangles are in points and the image is in pixels, hence the factor 2. The centre
    // keeps the sample away from the tile's edges.
    const QColor drawn = render.bitmap->pixels.pixelColor(static_cast<int>(2 * x), static_cast<int>(2 * y));
    EXPECT_NEAR(drawn.redF(), rgb[0], 0.01) << leaf.path;
    EXPECT_NEAR(drawn.greenF(), rgb[1], 0.01) << leaf.path;
    EXPECT_NEAR(drawn.blueF(), rgb[2], 0.01) << leaf.path;
  }
}

TEST(TreemapRenderTest, UpdatesShareWhatTheyDoNotChange) {
  ensureOffscreenApplication();
  const TreemapRender render = TreemapRender::render(renderKey(), renderTree(), "/r", {0, 0, 400, 250}, std::nullopt, 1);
  TreemapLayoutKey otherKey = renderKey();
  otherKey.indexVersion = 2;
  const TreemapRender rekeyed = render.withKey(otherKey);
  EXPECT_EQ(rekeyed.key, otherKey);
  EXPECT_EQ(rekeyed.retainedData, render.retainedData);
  EXPECT_EQ(rekeyed.leaves, render.leaves);
  // The bitmap is held by pointer, so equality means the same image, not an equal copy.
  EXPECT_EQ(rekeyed.bitmap, render.bitmap);
  // The key takes part in comparing renders: a new key alone makes them differ, and putting back
  // an equal key makes them equal again.
  EXPECT_NE(rekeyed, render);
  EXPECT_EQ(render.withKey(renderKey()), render);

  std::unordered_map<std::string, DeltaTreemapCurrentFact> facts;
  for (const Leaf& leaf : *render.leaves) {
    // Each fact repeats its leaf's own kind and size, which is what lets it be attached. The
    // free-space path gets an entry too, to show that it is passed over.
    facts[leaf.path] = {leaf.path, leaf.kind, leaf.currentSize, 0, std::nullopt, {}};
  }
  const auto tableOf = [](const std::unordered_map<std::string, DeltaTreemapCurrentFact>& byPath) {
    DeltaTreemapFacts table;
    for (const auto& [path, fact] : byPath) {
      table.add(path, fact);
    }
    return table;
  };
  const TreemapRender grown = render.applyingDeltaTreemapFacts(tableOf(facts));
  // This holds although the free-space tile has no fact, so that tile is left out of the check.
  EXPECT_TRUE(grown.allLeavesHaveDeltaFacts());
  EXPECT_FALSE(render.allLeavesHaveDeltaFacts());
  EXPECT_EQ(grown.leaves->front().deltaTreemapFact, nullptr) << "the free-space tile never carries a fact";
  EXPECT_NE(grown.retentionIdentities.leaves, render.retentionIdentities.leaves);
  EXPECT_EQ(grown.retentionIdentities.containers, render.retentionIdentities.containers);
  // Facts move no tile and change no position, so the index built for the old leaf array also fits
  // the new one.
  EXPECT_EQ(grown.retentionIdentities.interactionIndex, render.retentionIdentities.interactionIndex);
  EXPECT_EQ(grown.interactionIndex, render.interactionIndex);
  EXPECT_EQ(grown.bitmap, render.bitmap);
  // The strings inside attached facts are counted with the leaves.
  EXPECT_GT(grown.retainedData.leaves.logicalStringUTF8Bytes, render.retainedData.leaves.logicalStringUTF8Bytes);

  // A fact that disagrees with its tile in size or kind is not attached, and one that was is dropped.
  facts["/r/movie.mp4"].currentSize = 499;
  facts["/r/song.mp3"].kind = NodeKind::symlink;
  // This starts from the render where both tiles already had facts, so their absence afterwards
  // means the old facts were removed and not merely that new ones were refused.
  const TreemapRender mismatched = grown.applyingDeltaTreemapFacts(tableOf(facts));
  EXPECT_FALSE(mismatched.allLeavesHaveDeltaFacts());
  EXPECT_FALSE(mismatched.interactionIndex->deltaTreemapFact("/r/movie.mp4", *mismatched.leaves).has_value());
  EXPECT_FALSE(mismatched.interactionIndex->deltaTreemapFact("/r/song.mp3", *mismatched.leaves).has_value());
  EXPECT_TRUE(mismatched.interactionIndex->deltaTreemapFact("/r/src/main.cpp", *mismatched.leaves).has_value());
  EXPECT_TRUE(render.applyingDeltaTreemapFacts({}).retainedData.leaves.logicalStringUTF8Bytes ==
              render.retainedData.leaves.logicalStringUTF8Bytes);
}

TEST(TreemapRenderTest, TheRetainedDataCountsEveryPart) {
  ensureOffscreenApplication();
  const TreemapRender render = TreemapRender::render(renderKey(), renderTree(), "/r", {0, 0, 400, 250}, std::nullopt, 2);
  const auto& data = render.retainedData;
  std::uint64_t leafStrings = 0;
  std::uint64_t sharedStrings = 0;
  for (const Leaf& leaf : *render.leaves) {
    leafStrings += leaf.path.size() + leaf.name.size() + (leaf.semanticTopFolder ? leaf.semanticTopFolder->size() : 0);
    sharedStrings += leaf.sharedCoreStringUTF8Bytes;
  }
  EXPECT_EQ(data.leaves.elementCount, render.leaves->size());
  EXPECT_EQ(data.leaves.logicalStringUTF8Bytes, leafStrings);
  EXPECT_EQ(data.leaves.sharedCoreStringUTF8Bytes, sharedStrings);
  // The estimate is the string bytes plus one Leaf value per tile. Shared strings are reported in
  // their own field and not added here.
  EXPECT_EQ(data.leaves.estimatedRetainedBytes, leafStrings + render.leaves->size() * sizeof(Leaf));
  EXPECT_EQ(data.leaves.evidence.names(), (std::vector<std::string_view>{"value_stride", "logical_utf8"}));
  // Only "/r/src" is counted, 6 bytes; the root is not among the containers.
  EXPECT_EQ(data.containers.logicalStringUTF8Bytes, std::string_view("/r/src").size());
  ASSERT_TRUE(data.interactionIndex.has_value());
  EXPECT_EQ(data.interactionIndex->estimatedRetainedBytes, render.interactionIndex->estimatedRetainedBytes());
  EXPECT_EQ(data.legend.elementCount, render.legendEntries->size());
  // 250 points at scale 2 are 500 rows. The bytes per line are used instead of width times pixel
  // size because QImage may pad its lines.
  const auto bytes = static_cast<std::uint64_t>(render.bitmap->pixels.bytesPerLine()) * 500U;
  EXPECT_EQ(data.bitmap.knownBitmapBackingBytes, bytes);
  EXPECT_EQ(data.bitmap.estimatedRetainedBytes, bytes);
  EXPECT_EQ(data.bitmap.evidence.names(), (std::vector<std::string_view>{"exact_qimage_backing"}));

  const TreemapRender bare = TreemapRender::withoutIndex(renderKey(), *render.leaves, *render.containers,
                                                         std::make_shared<const PointSizedImage>(), {});
  EXPECT_FALSE(bare.retainedData.interactionIndex.has_value());
  EXPECT_EQ(bare.retainedData.bitmap.evidence.names(), (std::vector<std::string_view>{"count_only"}));
  // The leaves passed in are equal in content but stored anew, so their identity differs: it
  // follows the stored array, not the values.
  EXPECT_NE(bare.retentionIdentities.leaves, render.retentionIdentities.leaves);
}

}  // namespace
}  // namespace quorrel
