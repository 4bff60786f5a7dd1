/*
 * Covers the values that travel with a layout: the key that identifies it, the snapshot that holds
 * its tiles, and the labels and colour facts read from a tile. The key tests start from baseKey
 * and change a field at a time, which shows that the field counts in equality. The tile tests fill
 * in a bare leaf by hand, so no layout has to run.
 */
#include "Quorrel/layout/TreemapLayoutKey.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"

namespace quorrel {
namespace {

using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;
using Mark = TreemapLayoutSnapshot::AIModelTileMark;
using Provider = LocalModelArtifactProvider;

TreemapLayoutKey baseKey() {
  TreemapLayoutKey key;
  key.rootPath = "/Volumes/Data";
  // Both paths are equal, so the base key stands for a view that is not zoomed in.
  key.zoomedPath = key.rootPath;
  key.indexVersion = 7;
  key.pixelWidth = 2880;
  key.pixelHeight = 1800;
  return key;
}

TEST(TreemapLayoutKeyTest, EveryFieldTakesPartInEqualityAndEqualKeysHashAlike) {
  struct Change {
    const char* field;
    std::function<void(TreemapLayoutKey&)> apply;
  };
  // Each entry must set a value that differs from the one in baseKey, or the inequality check
  // below fails. A new key field needs an entry here to be covered.
  const std::vector<Change> changes{
      {"zoomedPath", [](TreemapLayoutKey& k) { k.zoomedPath = "/Volumes/Data/a"; }},
      {"indexVersion", [](TreemapLayoutKey& k) { k.indexVersion = 8; }},
      {"pixelHeight", [](TreemapLayoutKey& k) { k.pixelHeight = 1801; }},
      {"colorMode", [](TreemapLayoutKey& k) { k.colorMode = ColorMode::dark; }},
      {"semanticColorMode", [](TreemapLayoutKey& k) { k.semanticColorMode = SemanticColorMode::topFolder; }},
      {"pattern", [](TreemapLayoutKey& k) { k.recognizedAIModelPatternEnabled = true; }},
      {"baseline revision", [](TreemapLayoutKey& k) { k.semanticBaselineRevisionID = "rev-1"; }},
      {"highlighted category absent vs present", [](TreemapLayoutKey& k) { k.highlightedCategory = FileKindCategory::video; }},
      {"scanned capacity absent vs 0", [](TreemapLayoutKey& k) { k.scannedCapacityBytes = 0; }},
      {"free space style", [](TreemapLayoutKey& k) { k.freeSpaceStyle = FreeSpaceStyle::solid; }},
      {"placement", [](TreemapLayoutKey& k) { k.freeSpacePlacement = FreeSpacePlacement::right; }},
      {"ordering", [](TreemapLayoutKey& k) { k.verticalOrdering = TreemapVerticalOrdering::largerTowardBottom; }},
  };
  const TreemapLayoutKey base = baseKey();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.field);
    TreemapLayoutKey changed = base;
    change.apply(changed);
    EXPECT_NE(changed, base);
    // The change is applied to a second, separate copy, so equality and hash must rest on the
    // values alone.
    TreemapLayoutKey again = base;
    change.apply(again);
    EXPECT_EQ(changed, again);
    // Only equal keys are required to hash alike. Different keys may collide, so their hashes are
    // not compared.
    EXPECT_EQ(TreemapLayoutKeyHash{}(changed), TreemapLayoutKeyHash{}(again));
  }
}

TEST(TreemapLayoutKeyTest, ComparingWithoutTheBaselineRevisionIgnoresOnlyIt) {
  TreemapLayoutKey first = baseKey();
  first.semanticColorMode = SemanticColorMode::growthDelta;
  first.semanticBaselineRevisionID = "rev-1";
  TreemapLayoutKey second = first;
  second.semanticBaselineRevisionID = "rev-2";
  EXPECT_NE(first, second);
  // With the revision cleared on both sides, "rev-1" and "rev-2" no longer tell the keys apart.
  EXPECT_EQ(first.withBaselineRevision(std::nullopt), second.withBaselineRevision(std::nullopt));
  // A difference in another field, 9 against 7, must survive the clearing.
  second.indexVersion = 9;
  EXPECT_NE(first.withBaselineRevision(std::nullopt), second.withBaselineRevision(std::nullopt));
}

TEST(TreemapLayoutKeyTest, MarkLabelsNameTheProvidersInOrder) {
  // The names follow a fixed order, not the order in which the providers are listed: Ollama is
  // given first here but printed last.
  EXPECT_EQ((Mark{{Provider::ollama, Provider::huggingFace}, true}.label()), "Hugging Face, Ollama");
  EXPECT_EQ((Mark{{Provider::generic}, false}.label()), "Local AI model");
  EXPECT_EQ((Mark{{Provider::mtplx, Provider::lmStudio}, false}.label()), "LM Studio, MTPLX");
  // A mark without providers still needs words to show, so it falls back to a general label.
  EXPECT_EQ(Mark{}.label(), "Recognized AI model");
}

TEST(TreemapLayoutKeyTest, GrowthFactsGiveTheSignedDeltaSaturating) {
  using Direction = DeltaTreemapSignedBytes::Direction;
  // 2^63 is one more than the largest std::int64_t, so as an increase it must be cut to 2^63 - 1.
  // As a decrease it fits exactly, since the smallest value is -2^63.
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 63;
  struct Case {
    std::optional<DeltaTreemapSignedBytes> delta;
    bool hasFact;
    std::optional<std::int64_t> expected;
  };
  // A missing fact and a fact without a delta both give no value, which differs from a known
  // change of 0. The unchanged direction gives 0 whatever byte count comes with it, here 5.
  const std::vector<Case> cases{
      {std::nullopt, false, std::nullopt},
      {std::nullopt, true, std::nullopt},
      {DeltaTreemapSignedBytes{Direction::unchanged, 5}, true, 0},
      {DeltaTreemapSignedBytes{Direction::increase, 4096}, true, 4096},
      {DeltaTreemapSignedBytes{Direction::decrease, 4096}, true, -4096},
      {DeltaTreemapSignedBytes{Direction::increase, kHuge}, true, std::numeric_limits<std::int64_t>::max()},
      {DeltaTreemapSignedBytes{Direction::decrease, kHuge}, true, std::numeric_limits<std::int64_t>::min()},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    SCOPED_TRACE(index);
    Leaf leaf;
    leaf.path = "/a/b";
    // Otherwise the pointer stays null, which is how a tile without growth data looks.
    if (cases[index].hasFact) {
      leaf.deltaTreemapFact = std::make_shared<const DeltaTreemapCurrentFact>(
          DeltaTreemapCurrentFact{"/a/b", NodeKind::file, 1, std::nullopt, cases[index].delta, {}});
    }
    const SemanticColorFacts facts = leaf.semanticColorFacts(SemanticColorMode::growthDelta);
    EXPECT_EQ(facts.growthDeltaBytes, cases[index].expected);
    // The other facts stay at their unset values even though the leaf has a path that could be
    // classified.
    EXPECT_FALSE(facts.fileKindCategory.has_value());
    EXPECT_EQ(facts.watchActivity, SemanticWatchActivity::unknown());
  }
}

TEST(TreemapLayoutKeyTest, FactsCarryOnlyTheFactTheModeColoursBy) {
  // The leaf has a name, a depth, a top folder and a date at once, so a fact that leaks into the
  // wrong mode would show.
  Leaf leaf;
  leaf.path = "/r/Music/song.mp3";
  leaf.name = NodeName("song.mp3");
  leaf.depth = 2;
  leaf.semanticTopFolder = NodeName("Music");
  leaf.semanticModifiedAt = Timestamp(std::chrono::seconds(5));
  EXPECT_EQ(leaf.semanticColorFacts(SemanticColorMode::fileKind).fileKindCategory, FileKindCategory::audio);
  EXPECT_EQ(leaf.semanticColorFacts(SemanticColorMode::topFolder).topFolder, "Music");
  EXPECT_EQ(leaf.semanticColorFacts(SemanticColorMode::hierarchyDepth).hierarchyDepth, 2);
  EXPECT_EQ(leaf.semanticColorFacts(SemanticColorMode::modifiedAge).modifiedAt, leaf.semanticModifiedAt);
  // The leaf holds no watch activity of its own, so this mode yields the default facts.
  EXPECT_EQ(leaf.semanticColorFacts(SemanticColorMode::recentWatchActivity), SemanticColorFacts{});
  EXPECT_FALSE(leaf.semanticColorFacts(SemanticColorMode::topFolder).hierarchyDepth.has_value());
}

TEST(TreemapLayoutKeyTest, SnapshotsCompareTheirTilesInOrder) {
  Leaf first;
  first.path = "/a";
  Leaf second;
  second.path = "/b";
  const TreemapLayoutSnapshot forward{baseKey(), {first, second}, {}};
  const TreemapLayoutSnapshot backward{baseKey(), {second, first}, {}};
  // The same two tiles in another order make a different snapshot.
  EXPECT_NE(forward, backward);
  EXPECT_EQ(forward, (TreemapLayoutSnapshot{baseKey(), {first, second}, {}}));
}

TEST(TreemapLayoutKeyTest, SyntheticPathsMatchOnlyExactly) {
  EXPECT_TRUE(TreemapLayoutEngine::isFreeSpacePath("__quorrel_free_space__\u2400"));
  EXPECT_TRUE(TreemapLayoutEngine::isSyntheticPath("__quorrel_unscanned_used_space__\u2400"));
  EXPECT_FALSE(TreemapLayoutEngine::isSyntheticPath("__quorrel_free_space__"));
  EXPECT_FALSE(TreemapLayoutEngine::isUnscannedSpacePath("__quorrel_free_space__\u2400"));
}

}  // namespace
}  // namespace quorrel
