/*
 * Checks two derivations that feed the inspector: the watch activity for a path, taken from a
 * change log, and the size comparison for a path, taken from a laid-out treemap and a delta state.
 * The watch test hands a log straight to make, while the comparison tests share a fixture that
 * owns the leaves, the index and the layout key. Figures come out when the delta state is ready,
 * the key has the growth mode and the same revision, and a tile with a fact covers the path. The
 * later comparison tests break one of these conditions at a time and check the status text that
 * results.
 */
#include <gtest/gtest.h>

#include "Quorrel/viewer/browsers/ItemInspectorBaselineComparison.h"
#include "Quorrel/viewer/browsers/ItemInspectorWatchState.h"

namespace quorrel {
namespace {

using Comparison = ItemInspectorBaselineComparison;
using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;

ViewerChangeLogEntry inspectorLogEntry(std::string path, FSDelta::Kind kind, std::uint64_t update, int seconds) {
  ViewerChangeLogEntry entry;
  entry.fullPath = std::move(path);
  entry.kind = kind;
  entry.updateID = update;
  entry.time = Timestamp(std::chrono::seconds(seconds));
  return entry;
}

// For "/r/a" the entries with updates 8 and 7 both match, and the one with 8 must win although
// update 9 is newer, because that belongs to another path. Position, update ID and time all run in
// the same order here, so the test does not settle which of them decides.
TEST(ItemInspectorWatchState, TheNewestEntryForThePathWinsAndNoMatchIsUnavailable) {
  const std::vector<ViewerChangeLogEntry> log{inspectorLogEntry("/r/other", FSDelta::Kind::added, 9, 30),
                                              inspectorLogEntry("/r/a", FSDelta::Kind::removed, 8, 20),
                                              inspectorLogEntry("/r/a", FSDelta::Kind::added, 7, 10)};
  EXPECT_EQ(ItemInspectorWatchState::make("/r/a", log).value,
            (ItemInspectorWatchState{
                ItemInspectorWatchActivity{FSDelta::Kind::removed, Timestamp(std::chrono::seconds(20)), 8}}
                 .value));
  // A log without the path and an empty log both give the default state, so a caller cannot tell
  // the two apart.
  EXPECT_EQ(ItemInspectorWatchState::make("/r/missing", log), ItemInspectorWatchState{});
  EXPECT_EQ(ItemInspectorWatchState::make("/r/a", {}), ItemInspectorWatchState{});
  // Exact paths only: a prefix is another item.
  EXPECT_EQ(ItemInspectorWatchState::make("/r/a/", log), ItemInspectorWatchState{});
}

// A treemap coloured by Growth against revision "rev-2", with a collapsed folder /r/dir and a
// file /r/file, both carrying facts, and a file /r/bare laid out without one.
class ItemInspectorComparisonFixture : public ::testing::Test {
 protected:
  // The three tiles take 50 by 50 quarters of the 100 by 100 area. The index is built after the
  // last push_back, because leaves added later would not be in what it was given and could move
  // the vector's storage.
  ItemInspectorComparisonFixture() {
    leaves_.push_back(leaf("/r/dir", NodeKind::directory, 500, 300, GrowthNode::Status::grown, {0, 0, 50, 50}));
    leaves_.push_back(leaf("/r/file", NodeKind::file, 100, 150, GrowthNode::Status::shrunk, {50, 0, 50, 50}));
    // No fact is assigned, which makes this the tile that is found by path but has nothing to
    // compare.
    Leaf bare;
    bare.path = "/r/bare";
    bare.rect = {0, 50, 50, 50};
    leaves_.push_back(bare);
    index_ = std::make_unique<TreemapInteractionIndex>(leaves_, std::span<const TreemapInteractionIndex::Container>{},
                                                       100, 100);
    // Both values must agree with what ready() stands for by default, or every lookup would stop
    // at "Preparing visible comparison".
    key_.semanticColorMode = SemanticColorMode::growthDelta;
    key_.semanticBaselineRevisionID = "rev-2";
  }

  // The direction follows from the two sizes: 500 against 300 is an increase of 200, and 100
  // against 150 a decrease of 50. The status is stored as given, so the caller has to pass one
  // that fits the sizes, and the sizes have to differ.
  static Leaf leaf(std::string path, NodeKind kind, std::int64_t current, std::int64_t baseline,
                   GrowthNode::Status status, LayoutRect rect) {
    Leaf made;
    made.path = path;
    made.kind = kind;
    made.currentSize = current;
    made.rect = rect;
    const bool grew = current > baseline;
    made.deltaTreemapFact = std::make_shared<const DeltaTreemapCurrentFact>(
        DeltaTreemapCurrentFact{path, kind, current, baseline,
                                DeltaTreemapSignedBytes{grew ? DeltaTreemapSignedBytes::Direction::increase
                                                             : DeltaTreemapSignedBytes::Direction::decrease,
                                                        unsignedMagnitude(current - baseline)},
                                DeltaTreemapChange::known(status)});
    return made;
  }

  // The result carries a raw pointer to the fixture's index, so it must not outlive the fixture.
  // An empty optional, which the tests build themselves, stands for no render.
  std::optional<ItemInspectorVisibleTreemap> treemap() const {
    return ItemInspectorVisibleTreemap{key_, index_.get(), leaves_};
  }

  // The default revision equals the one in key_; passing another produces a mismatch without
  // touching the treemap.
  static DeltaTreemapState ready(std::string revision = "rev-2") {
    return {DeltaTreemapState::Ready{std::move(revision), Timestamp(std::chrono::seconds(1000))}};
  }

  // Throws std::bad_variant_access if the comparison turned out available, which fails the test.
  // It returns a copy, so it can be called on a temporary comparison.
  static Comparison::Unavailable unavailable(const Comparison& comparison) {
    return std::get<Comparison::Unavailable>(comparison.availability);
  }

  // Declared before index_, so the leaves are destroyed after the index that was built from them.
  std::vector<Leaf> leaves_;
  std::unique_ptr<TreemapInteractionIndex> index_;
  TreemapLayoutKey key_;
};

TEST_F(ItemInspectorComparisonFixture, AnItemOrItsCollapsedTileGivesTheTilesFigures) {
  const Comparison exact = Comparison::make("/r/file", treemap(), ready());
  EXPECT_EQ(exact.representedPath, "/r/file");
  EXPECT_EQ(exact.currentBytes, 100);
  EXPECT_EQ(exact.baselineBytes, 150);
  EXPECT_EQ(exact.delta, (DeltaTreemapSignedBytes{DeltaTreemapSignedBytes::Direction::decrease, 50}));
  EXPECT_EQ(exact.baselineDate, Timestamp(std::chrono::seconds(1000)));
  EXPECT_EQ(exact.availability,
            Comparison::Availability(Comparison::Available{DeltaTreemapChange::known(GrowthNode::Status::shrunk)}));

  // This path has no tile of its own, so the lookup climbs to /r/dir. selectedPath keeps what was
  // asked for, and representedPath tells whose 500 and 300 bytes are shown.
  const Comparison inside = Comparison::make("/r/dir/deep/x.bin", treemap(), ready());
  EXPECT_EQ(inside.selectedPath, "/r/dir/deep/x.bin");
  EXPECT_EQ(inside.representedPath, "/r/dir");
  EXPECT_EQ(inside.currentBytes, 500);
  EXPECT_EQ(inside.baselineBytes, 300);
}

TEST_F(ItemInspectorComparisonFixture, ReadyStatesThatCannotCompareSayWhy) {
  const Timestamp date(std::chrono::seconds(1000));
  // Another colour mode, an older revision, or no render: still preparing, with the date.
  TreemapLayoutKey otherMode = key_;
  // The copied key still says "rev-2", so the colour mode alone causes the refusal.
  otherMode.semanticColorMode = SemanticColorMode::fileKind;
  for (const auto& shown : {std::optional(ItemInspectorVisibleTreemap{otherMode, index_.get(), leaves_}),
                            std::optional<ItemInspectorVisibleTreemap>{}}) {
    const Comparison preparing = Comparison::make("/r/file", shown, ready());
    EXPECT_EQ(unavailable(preparing).status, "Preparing visible comparison");
    EXPECT_EQ(preparing.baselineDate, date);
  }
  EXPECT_EQ(unavailable(Comparison::make("/r/file", treemap(), ready("rev-3"))).status, "Preparing visible comparison");

  // Nothing laid out for the path or any ancestor, a tile without a fact, or no index.
  for (const auto& [path, shown] : std::vector<std::pair<std::string, std::optional<ItemInspectorVisibleTreemap>>>{
           {"/elsewhere/x", treemap()},
           {"/r/bare", treemap()},
           {"/r/file", ItemInspectorVisibleTreemap{key_, nullptr, leaves_}}}) {
    // Mode and revision match in all three cases, so it is the tile lookup that fails. The last
    // case has a leaf for /r/file but no index, which shows that the leaves alone are not enough.
    const Comparison missing = Comparison::make(path, shown, ready());
    EXPECT_EQ(unavailable(missing).status, "Not represented in the visible Treemap") << path;
    EXPECT_EQ(missing.representedPath, std::nullopt);
    EXPECT_EQ(missing.currentBytes, std::nullopt);
    EXPECT_EQ(missing.baselineDate, date);
  }
}

TEST_F(ItemInspectorComparisonFixture, OtherDeltaStatesAreUnavailableWithoutADate) {
  const std::vector<std::pair<DeltaTreemapState, std::string>> cases{
      {{DeltaTreemapState::Idle{}}, "Not active"},
      {{DeltaTreemapState::WaitingForScan{}}, "Waiting for scan"},
      {{DeltaTreemapState::LoadingBaseline{}}, "Loading starting scan"},
      {{DeltaTreemapState::NoBaseline{}}, "No saved starting scan"},
      {{DeltaTreemapState::OverVisibleLimit{5000}}, "Visible-item limit reached"},
      {{DeltaTreemapState::Failed{"The disk went away."}}, "Unavailable"},
  };
  // Path and treemap are the ones that give figures in the ready state, so the delta state alone
  // decides the outcome.
  for (const auto& [state, status] : cases) {
    const Comparison comparison = Comparison::make("/r/file", treemap(), state);
    EXPECT_EQ(unavailable(comparison).status, status);
    EXPECT_EQ(comparison.baselineDate, std::nullopt) << status;
    EXPECT_EQ(comparison.representedPath, std::nullopt) << status;
  }
  // The limit goes into the detail with a grouping separator, 5000 as "5,000", while the status
  // stays a fixed text. A failure likewise keeps the status "Unavailable" and passes its message
  // on as the detail.
  EXPECT_EQ(unavailable(Comparison::make("/r/file", treemap(), {DeltaTreemapState::OverVisibleLimit{5000}})).detail,
            "Zoom into at most 5,000 visible Treemap tiles to compare this selection.");
  EXPECT_EQ(
      unavailable(Comparison::make("/r/file", treemap(), {DeltaTreemapState::Failed{"The disk went away."}})).detail,
      "The disk went away.");
}

}  // namespace
}  // namespace quorrel
