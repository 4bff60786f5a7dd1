/*
 * Checks that the treemap layout turns a tree of sizes into the right tiles, in the right order,
 * with the right facts attached. Small hand-built trees go through layOutAt and are compared with
 * rectangles that can be worked out on paper. Larger trees are laid out through the synchronous,
 * cancellable and stoppable forms, which must agree tile for tile unless they are told to stop.
 * Tile order is part of the result, so many tests address leaves by index.
 */
#include "Quorrel/layout/TreemapLayoutEngine.h"

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/Quorrel/layout/TreemapTestTree.h"
#include "tools/treemap-png/SyntheticTree.h"

namespace quorrel {
namespace {

using treemap_test::file;
using treemap_test::folder;
using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;

// The path says where the root stands, and tile paths are built from it and not from the root
// node's own name. With the default key no strips are added, so the tree fills the whole
// rectangle.
TreemapLayoutSnapshot layOutAt(const IndexNode& root, std::string_view path, LayoutRect rect,
                               TreemapLayoutKey key = {}) {
  return TreemapLayoutEngine::layoutSnapshot(key, root, path, rect);
}

// Keeps the snapshot's order, so comparing the result checks the sequence as well as the set of
// tiles.
std::vector<std::string> leafPaths(const TreemapLayoutSnapshot& snapshot) {
  std::vector<std::string> paths;
  for (const Leaf& leaf : snapshot.leaves) {
    paths.push_back(leaf.path);
  }
  return paths;
}

// Sides come from divisions, so they are compared within a small tolerance and not bit for bit.
void expectRect(const LayoutRect& actual, LayoutRect expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
  EXPECT_NEAR(actual.width, expected.width, 1e-9);
  EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST(TreemapLayoutEngineTest, ARootWithoutChildrenIsOneTileCoveringTheView) {
  // A folder with nothing in it and a plain file must take the same route.
  for (const IndexNode& root : {folder("empty", {}), file("lone.txt", 42)}) {
    const auto snapshot = layOutAt(root, "/data/x", {0, 0, 300, 200});
    ASSERT_EQ(snapshot.leaves.size(), 1U);
    EXPECT_TRUE(snapshot.containers.empty());
    const Leaf& leaf = snapshot.leaves[0];
    EXPECT_EQ(leaf.path, "/data/x");
    EXPECT_EQ(leaf.depth, 0);
    // The root itself lies under no top folder, so the field stays absent.
    EXPECT_FALSE(leaf.semanticTopFolder.has_value());
    EXPECT_EQ(leaf.rect, (LayoutRect{0, 0, 300, 200}));
    EXPECT_FALSE(leaf.deltaTreemapFact);
  }
}

TEST(TreemapLayoutEngineTest, AKnownTreeGivesItsRectanglesDepthFirstWithContainersFirst) {
  const IndexNode root = folder("r", {folder("docs", {file("a.pdf", 300), file("b.pdf", 100)}), file("big.mov", 400)});
  // The root path "/" must not lead to a doubled slash: the child becomes "/docs", not "//docs".
  const auto snapshot = layOutAt(root, "/", {0, 0, 200, 100});
  // Children largest first; docs (400) and big.mov (400) tie, so the child map's name order holds.
  ASSERT_EQ(snapshot.containers.size(), 1U);
  EXPECT_EQ(snapshot.containers[0].path, "/docs");
  EXPECT_EQ(snapshot.containers[0].depth, 1);
  // Each child has 400 of 800 bytes, so each gets half of the 200-point width, and docs comes
  // second.
  expectRect(snapshot.containers[0].rect, {100, 0, 100, 100});
  EXPECT_EQ(leafPaths(snapshot), (std::vector<std::string>{"/big.mov", "/docs/a.pdf", "/docs/b.pdf"}));
  expectRect(snapshot.leaves[0].rect, {0, 0, 100, 100});
  // Within docs the split is 300 to 100, so its 100-point width divides into 75 and 25, starting
  // at x = 100.
  expectRect(snapshot.leaves[1].rect, {100, 0, 75, 100});
  expectRect(snapshot.leaves[2].rect, {175, 0, 25, 100});
  EXPECT_EQ(snapshot.leaves[1].depth, 2);
  EXPECT_EQ(snapshot.leaves[1].semanticTopFolder, NodeName("docs"));
  // A file directly under the root counts as its own top folder.
  EXPECT_EQ(snapshot.leaves[0].semanticTopFolder, NodeName("big.mov"));
  EXPECT_EQ(snapshot.leaves[1].sharedCoreStringUTF8Bytes, std::string_view("a.pdf").size() + 4);
  EXPECT_EQ(snapshot.leaves[1].semanticModifiedAt, treemap_test::testDate());
}

TEST(TreemapLayoutEngineTest, LargerTowardBottomMirrorsTheTilesInTheirFolder) {
  const IndexNode root = folder("r", {file("large", 3), file("small", 1)});
  TreemapLayoutKey key;
  const auto balanced = layOutAt(root, "/r", {0, 0, 100, 200}, key);
  // The view is taller than wide, so the tiles stack: 3 of 4 bytes take 150 of the 200 points.
  expectRect(balanced.leaves[0].rect, {0, 0, 100, 150});
  expectRect(balanced.leaves[1].rect, {0, 150, 100, 50});
  key.verticalOrdering = TreemapVerticalOrdering::largerTowardBottom;
  const auto mirrored = layOutAt(root, "/r", {0, 0, 100, 200}, key);
  // Mirroring sets y to 200 - y - height: the large tile moves from 0 to 200 - 0 - 150 = 50 and
  // the small one from 150 to 0. The leaves keep their order; only the rectangles change.
  expectRect(mirrored.leaves[0].rect, {0, 50, 100, 150});
  expectRect(mirrored.leaves[1].rect, {0, 0, 100, 50});
}

TEST(TreemapLayoutEngineTest, FreeSpaceAndOtherUsedSpaceStandBesideTheScannedTree) {
  const IndexNode root = folder("r", {file("a", 75)});
  TreemapLayoutKey key;
  // 25 free bytes beside 75 scanned ones take a quarter of the 100-point width.
  key.freeSpaceBytes = 25;
  key.freeSpacePlacement = FreeSpacePlacement::left;
  auto snapshot = layOutAt(root, "/r", {0, 0, 100, 50}, key);
  ASSERT_EQ(snapshot.leaves.size(), 2U);
  EXPECT_EQ(snapshot.leaves[0].path, TreemapLayoutEngine::freeSpacePath);
  EXPECT_EQ(snapshot.leaves[0].name, NodeName(TreemapLayoutEngine::freeSpaceName));
  // Strips use negative depths, -1 here and -2 for other used space, so they cannot be confused
  // with the root at 0 or anything below it.
  EXPECT_EQ(snapshot.leaves[0].depth, -1);
  EXPECT_EQ(snapshot.leaves[0].currentSize, 25);
  EXPECT_FALSE(snapshot.leaves[0].semanticModifiedAt.has_value());
  expectRect(snapshot.leaves[0].rect, {0, 0, 25, 50});
  expectRect(snapshot.leaves[1].rect, {25, 0, 75, 50});

  key.freeSpacePlacement = FreeSpacePlacement::right;
  snapshot = layOutAt(root, "/r", {0, 0, 100, 50}, key);
  // With the strip on the right its leaf comes last, so the leaves still run from left to right.
  expectRect(snapshot.leaves[0].rect, {0, 0, 75, 50});
  expectRect(snapshot.leaves[1].rect, {75, 0, 25, 50});
  EXPECT_EQ(snapshot.leaves[1].path, TreemapLayoutEngine::freeSpacePath);

  key.unscannedSpaceBytes = 50;
  const std::string free(TreemapLayoutEngine::freeSpacePath);
  const std::string other(TreemapLayoutEngine::unscannedSpacePath);
  // The other used space lies outside the free space, at the edge of the view, whichever side the
  // strips stand on.
  EXPECT_EQ(leafPaths(layOutAt(root, "/r", {0, 0, 150, 50}, key)), (std::vector<std::string>{"/r/a", free, other}));
  // For this view, automatic placement gives the same order as left.
  for (const auto placement : {FreeSpacePlacement::left, FreeSpacePlacement::automatic}) {
    key.freeSpacePlacement = placement;
    const auto strips = layOutAt(root, "/r", {0, 0, 150, 50}, key);
    EXPECT_EQ(leafPaths(strips), (std::vector<std::string>{other, free, "/r/a"}));
    EXPECT_EQ(strips.leaves[0].depth, -2);
  }

  key.unscannedSpaceBytes = 0;
  // The key still carries 25 free bytes, but a scanned capacity of 0 removes the strip and the
  // tree gets the full width.
  key.scannedCapacityBytes = 0;
  snapshot = layOutAt(root, "/r", {0, 0, 100, 50}, key);
  ASSERT_EQ(snapshot.leaves.size(), 1U);
  expectRect(snapshot.leaves[0].rect, {0, 0, 100, 50});
}

TEST(TreemapLayoutEngineTest, TilesTooSmallToDivideStayOneLeaf) {
  struct Case {
    LayoutRect rect;
    std::size_t leaves;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Both area and side length count: 11 x 6 (66 square points) divides, while 10 x 6 (60) and 7 x
  // 9 (63) do not, and 20 x 5.9 stays whole in spite of its 118. Zero, negative, NaN and infinite
  // sides must also end as one leaf.
  const std::vector<Case> cases{{{0, 0, 11, 6}, 2},  {{0, 0, 10, 6}, 1},      {{0, 0, 20, 5.9}, 1},
                                {{0, 0, 7, 9}, 1},   {{0, 0, 0, 0}, 1},       {{0, 0, nan, 100}, 1},
                                {{0, 0, infinity, 100}, 1}, {{0, 0, -50, 100}, 1}};
  const IndexNode root = folder("r", {file("a", 1), file("b", 1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.width << " x " << c.rect.height);
    const auto snapshot = layOutAt(root, "/r", c.rect);
    EXPECT_EQ(snapshot.leaves.size(), c.leaves);
  }
}

TEST(TreemapLayoutEngineTest, ACrowdedFolderBelowTheRootIsOneTileButTheRootIsAlwaysDivided) {
  IndexNode crowded("crowded", 0, treemap_test::testDate(), NodeKind::directory, std::nullopt);
  for (int index = 0; index < 2001; ++index) {
    crowded.addChild(file("f" + std::to_string(index), 10));
  }
  // An undivided folder appears as a leaf and not as a container, so the container list stays
  // empty.
  const auto below = layOutAt(folder("r", {crowded}), "/r", {0, 0, 300, 400});
  ASSERT_EQ(below.leaves.size(), 1U);
  EXPECT_EQ(below.leaves[0].path, "/r/crowded");
  EXPECT_TRUE(below.containers.empty());
  // The same node laid out as the root gets a tile for each file, so opening a crowded folder
  // still shows its contents.
  EXPECT_EQ(layOutAt(crowded, "/r/crowded", {0, 0, 300, 400}).leaves.size(), 2001U);
}

TEST(TreemapLayoutEngineTest, EmptyAndZeroSizedTreesGiveZeroAreaTilesWithoutFailing) {
  const IndexNode root = folder("r", {file("big", 10), file("nothing", 0), folder("void", {file("z", 0)})});
  const auto snapshot = layOutAt(root, "/r", {0, 0, 100, 100});
  // The folder "void" has no area to divide, so it stays a single leaf and its file gets no tile.
  ASSERT_EQ(snapshot.leaves.size(), 3U);
  for (std::size_t index = 1; index < 3; ++index) {
    const LayoutRect& rect = snapshot.leaves[index].rect;
    // The product is checked because it does not matter which of the two sides is zero.
    EXPECT_EQ(rect.width * rect.height, 0.0) << snapshot.leaves[index].path;
  }
  // With a total of zero there are no proportions to compute, yet both files must still come back
  // as leaves.
  const auto zero = layOutAt(folder("r", {file("a", 0), file("b", 0)}), "/r", {0, 0, 100, 100});
  EXPECT_EQ(zero.leaves.size(), 2U);
}

TEST(TreemapLayoutEngineTest, AOneTileFolderRecordsWhetherItHoldsTheHighlightedKind) {
  // The folder's tile is 1 x 10 points: drawn as one tile.
  const IndexNode root =
      folder("r", {file("huge.bin", 990), folder("tools", {folder("deep", {folder("Editor.app", {file("x", 5)})}),
                                                           file("notes.txt", 5)})});
  TreemapLayoutKey key;
  // The app sits two levels below tools, so looking at the direct children alone would miss it.
  key.highlightedCategory = FileKindCategory::app;
  auto snapshot = layOutAt(root, "/r", {0, 0, 100, 100}, key);
  ASSERT_EQ(snapshot.leaves.size(), 2U);
  // Only the highlighted kind is recorded; the text file beside it leaves no trace in the set.
  EXPECT_EQ(snapshot.leaves[1].containedCategories, (SmallEnumSet<FileKindCategory>{FileKindCategory::app}));
  EXPECT_FALSE(snapshot.leaves[0].containedCategories.has_value());  // a file

  key.highlightedCategory = FileKindCategory::directory;
  snapshot = layOutAt(root, "/r", {0, 0, 100, 100}, key);
  // An empty set means that the folder was searched without a match. Plain folders such as "deep"
  // do not count as a match for the directory kind.
  EXPECT_EQ(snapshot.leaves[1].containedCategories, SmallEnumSet<FileKindCategory>{});
  key.highlightedCategory = FileKindCategory::video;
  EXPECT_EQ(layOutAt(root, "/r", {0, 0, 100, 100}, key).leaves[1].containedCategories, SmallEnumSet<FileKindCategory>{});
  key.highlightedCategory.reset();
  // Without a highlighted kind nothing is searched, and the field is absent, not empty.
  EXPECT_FALSE(layOutAt(root, "/r", {0, 0, 100, 100}, key).leaves[1].containedCategories.has_value());
}

TEST(TreemapLayoutEngineTest, AOneTileFolderOfRecognisedModelBlobsIsMarkedAsAWhole) {
  const std::string blob = "sha256-" + std::string(64, 'a');
  const std::string otherBlob = "sha256-" + std::string(64, 'b');
  const auto markOf = [](const IndexNode& models, std::string_view homePath) {
    // The huge file takes nearly the whole view, so .ollama shrinks to a single tile, and being
    // the smallest it is the last leaf. With two 5-byte blobs it gets about 10 / 100,010 of 10,000
    // square points, roughly 1.
    const IndexNode home = folder("home", {file("huge.bin", 100'000), folder(".ollama", {models})});
    const auto snapshot = layOutAt(home, homePath, {0, 0, 100, 100});
    return snapshot.leaves.back().aiModelMark;
  };
  const IndexNode models = folder("models", {folder("blobs", {file(blob, 5), file(otherBlob, 5)})});
  const auto mark = markOf(models, "/home/ann");
  ASSERT_TRUE(mark.has_value());
  EXPECT_TRUE(mark->isAggregate);
  EXPECT_EQ(mark->providers, SmallEnumSet<LocalModelArtifactProvider>{LocalModelArtifactProvider::ollama});

  // One file that is not a model blob is enough to withhold the mark from the whole folder.
  const IndexNode spoiled = folder("models", {folder("blobs", {file(blob, 5), file("readme.txt", 5)})});
  EXPECT_FALSE(markOf(spoiled, "/home/ann").has_value());

  // Outside any recognised store nothing is walked.
  const IndexNode plain = folder("r", {file("huge.bin", 100'000), folder("models", {folder("blobs", {file(blob, 5)})})});
  EXPECT_FALSE(layOutAt(plain, "/r", {0, 0, 100, 100}).leaves.back().aiModelMark.has_value());
}

TEST(TreemapLayoutEngineTest, ARecognisedModelFileTileIsMarkedOnItsOwn) {
  const std::string blob = "sha256-" + std::string(64, 'c');
  const IndexNode blobs = folder("blobs", {file(blob, 10), file("notes.txt", 10)});
  // Here the view opens inside the store, so the root path alone must tell the layout that blobs
  // are to be recognised. The two equal files are each large enough for a tile of their own.
  const auto snapshot = layOutAt(blobs, "/home/ann/.ollama/models/blobs", {0, 0, 100, 100});
  ASSERT_EQ(snapshot.leaves.size(), 2U);
  for (const Leaf& leaf : snapshot.leaves) {
    EXPECT_EQ(leaf.aiModelMark.has_value(), leaf.name == NodeName(blob)) << leaf.path;
    if (leaf.aiModelMark) {
      // The mark describes this one file, not a folder's contents.
      EXPECT_FALSE(leaf.aiModelMark->isAggregate);
    }
  }
}

// A tree that reaches every poll point: strips, divided folders, a one-tile folder with a
// highlighted-kind walk of more than 256 items, and one inside a model store.
IndexNode pollingTree() {
  IndexNode many("many", 0, treemap_test::testDate(), NodeKind::directory, std::nullopt);
  for (int index = 0; index < 600; ++index) {
    many.addChild(file("n" + std::to_string(index) + ".txt", 1));
  }
  const std::string blob = "sha256-" + std::string(64, 'd');
  // With 100,000 free bytes added the total is 1,180,605, so in a 400 x 300 view "many" gets about
  // 61 square points and stays one tile. docs gets over 8,000 and is divided, and .ollama has
  // about half a point.
  return folder("r", {file("huge.bin", 1'000'000), many, folder("docs", {file("a.pdf", 50'000), file("b.pdf", 30'000)}),
                      folder(".ollama", {folder("models", {folder("blobs", {file(blob, 5)})})})});
}

TEST(TreemapLayoutEngineTest, ACancelledLayoutAtAnyPollPointReturnsNothing) {
  TreemapLayoutKey key;
  key.highlightedCategory = FileKindCategory::video;
  key.freeSpaceBytes = 100'000;
  const IndexNode root = pollingTree();
  const LayoutRect view{0, 0, 400, 300};
  int polls = 0;
  // The first run never cancels. It counts the polls, which tells the loop below how many points
  // there are to stop at.
  const auto counted = TreemapLayoutEngine::layoutSnapshotCancellable(key, root, "/r", view, [&polls] {
    ++polls;
    return false;
  });
  ASSERT_TRUE(counted.has_value());
  EXPECT_EQ(*counted, TreemapLayoutEngine::layoutSnapshot(key, root, "/r", view));
  // Guards the loop: with few or no polls it would pass while testing next to nothing.
  ASSERT_GT(polls, 10);
  for (int cancelAt = 1; cancelAt <= polls; ++cancelAt) {
    int asked = 0;
    const auto cancelled = TreemapLayoutEngine::layoutSnapshotCancellable(
        key, root, "/r", view, [&asked, cancelAt] { return ++asked >= cancelAt; });
    EXPECT_FALSE(cancelled.has_value()) << "cancelled at poll " << cancelAt;
  }
}

// A large layout is shared out among threads by folder; the pieces must come back exactly where
// one thread would have put them. The cancellable form always runs on the calling thread alone.
TEST(TreemapLayoutEngineTest, ALargeLayoutSharedAmongThreadsEqualsTheOneThreadLayout) {
  const IndexNode tree = makeSyntheticTree(3, 30'000);
  TreemapLayoutKey highlighted;
  highlighted.highlightedCategory = FileKindCategory::photo;
  TreemapLayoutKey withStrips;
  // The strips take a third and a fifth of the tree's size, which leaves the tree 15 / 23 of the
  // view, about 65 percent. The pieces are thus placed away from the view's own edges and mirrored
  // as well.
  withStrips.freeSpaceBytes = tree.size() / 3;
  withStrips.unscannedSpaceBytes = tree.size() / 5;
  withStrips.verticalOrdering = TreemapVerticalOrdering::largerTowardBottom;
  for (const TreemapLayoutKey& key : {TreemapLayoutKey{}, highlighted, withStrips}) {
    const LayoutRect view{0, 0, 1440, 900};
    const TreemapLayoutSnapshot shared = TreemapLayoutEngine::layoutSnapshot(key, tree, "/synthetic", view);
    // A callback that never cancels turns the cancellable form into the one-thread reference.
    const auto alone = TreemapLayoutEngine::layoutSnapshotCancellable(key, tree, "/synthetic", view, [] { return false; });
    ASSERT_TRUE(alone.has_value());
    // A layout with few tiles would say little about how the pieces are joined.
    ASSERT_GT(shared.leaves.size(), 1000U);
    EXPECT_EQ(shared.leaves.size(), alone->leaves.size());
    EXPECT_EQ(shared.containers.size(), alone->containers.size());
    // Counts are compared first for a readable failure, and this form avoids printing two whole
    // snapshots when they differ.
    EXPECT_TRUE(shared == *alone);
  }
}

// The stoppable form spreads like the synchronous one and gives nothing once stopped.
TEST(TreemapLayoutEngineTest, AStoppableLayoutEqualsTheSharedOneOrIsNothingOnceStopped) {
  const IndexNode tree = makeSyntheticTree(3, 30'000);
  const LayoutRect view{0, 0, 1440, 900};
  TreemapLayoutKey key;
  key.freeSpaceBytes = tree.size() / 3;
  std::stop_source running;
  // The token's source is never asked to stop, so a result must come back.
  const auto stoppable = TreemapLayoutEngine::layoutSnapshotStoppable(key, tree, "/synthetic", view, running.get_token());
  ASSERT_TRUE(stoppable.has_value());
  EXPECT_TRUE(*stoppable == TreemapLayoutEngine::layoutSnapshot(key, tree, "/synthetic", view));

  std::stop_source stopped;
  // The stop is requested before the call, so no result may appear, not even a partial one.
  stopped.request_stop();
  EXPECT_FALSE(TreemapLayoutEngine::layoutSnapshotStoppable(key, tree, "/synthetic", view, stopped.get_token()));
}

// Each tile says whether its path may mention a tool's storage folder, so that its file kind is
// decided without scanning the path again; the answer must be the path's own.
TEST(TreemapLayoutEngineTest, TilesKnowWhetherTheirPathMentionsToolStorage) {
  // The telling names occur at different places: as a folder directly above the files, one level
  // further down, as a file's own name, and as a pair of nested folders.
  const IndexNode root =
      folder("ann", {folder(".ollama", {file("x.bin", 40), file("y.txt", 30)}),
                     folder("Steam", {folder("SteamApps", {file("game.pak", 50)}), file("cfg.ini", 10)}),
                     folder("docs", {file("a.pdf", 60), file(".lmstudio", 20), file("b.txt", 20)}),
                     folder("containers", {folder("storage", {file("layer.tar", 30)})})});
  // The second path puts the name above the root, so the answer has to take the root path into
  // account and not only the names inside the tree.
  for (const std::string_view path : {"/home/ann", "/var/lib/docker/raw/ann"}) {
    const TreemapLayoutSnapshot snapshot = layOutAt(root, path, {0, 0, 400, 300});
    // The tree holds eight files, so each must have its own tile for all of them to be checked.
    ASSERT_GE(snapshot.leaves.size(), 8U) << path;
    for (const Leaf& leaf : snapshot.leaves) {
      SCOPED_TRACE(leaf.path);
      EXPECT_EQ(leaf.pathMayNameToolStorage, LocalModelArtifactClassifier::pathMentionsToolStorage(leaf.path));
      // Passing the stored answer must lead to the same category as letting the function work it
      // out from the path.
      EXPECT_EQ(FileKindPalette::category(leaf.name.view(), leaf.kind, leaf.path, leaf.pathMayNameToolStorage),
                FileKindPalette::category(leaf.name.view(), leaf.kind, leaf.path));
    }
  }
}

}  // namespace
}  // namespace quorrel
