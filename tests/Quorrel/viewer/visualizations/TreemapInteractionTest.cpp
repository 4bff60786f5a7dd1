/*
 * Drives TreemapInteraction with clicks, keys, hover positions and focus requests, and checks
 * which callback hears about each. Every event comes with a Frame holding the tiles, containers,
 * index, shown folder and selection, while the interaction object itself keeps the keyboard focus
 * and the hover location between calls. The callbacks append to the lists in Told, so a test can
 * check both what was reported and that nothing else was. The tile hit test beneath the clicks is
 * checked on its own, with and without an index.
 */
#include "Quorrel/viewer/visualizations/TreemapInteraction.h"

#include <gtest/gtest.h>

#include <variant>

#include "tests/Quorrel/viewer/visualizations/TreemapTestTiles.h"

namespace quorrel {
namespace {

using Leaves = std::vector<TreemapLayoutSnapshot::LaidOutLeaf>;
using Containers = std::vector<TreemapLayoutSnapshot::LaidOutContainer>;

// What the callbacks were told, in order.
struct Told {
  std::vector<std::string> taps, browses, reveals;
  std::vector<TreemapCapacityBand> bands;
};

struct InteractionFixture : ::testing::Test {
  // A folder frame on the left holding one file; a file and the free-space tile on the right.
  Leaves leaves{treemapTestLeaf("/r/docs/a.txt", {0, 0, 100, 100}), treemapTestLeaf("/r/b.bin", {100, 0, 100, 50}),
                treemapTestCapacityLeaf(true, {100, 50, 100, 50}, 1000)};
  Containers containers{{"/r/docs", 1, {0, 0, 100, 100}}};
  // Members are initialised in declaration order, so the leaves and containers must stay above the
  // index built from them.
  TreemapInteractionIndex index{leaves, containers, 200, 100};
  Told told;
  TreemapInteraction interaction{callbacks()};

  TreemapInteraction::Callbacks callbacks() {
    return {.onTap = [this](const std::string& p) { told.taps.push_back(p); },
            .onBrowse = [this](const std::string& p) { told.browses.push_back(p); },
            .onShowStorageAccountingDetails = [this](TreemapCapacityBand b) { told.bands.push_back(b); },
            .revealWithoutHistory = [this](const std::string& p) { told.reveals.push_back(p); }};
  }
  TreemapInteraction::Frame frame(std::optional<std::string> selected = std::nullopt, bool withIndex = true) const {
    return {leaves, containers, withIndex ? &index : nullptr, "/r", std::move(selected)};
  }
};

TEST_F(InteractionFixture, StrictAndLenientRulesDifferOnlyOverCapacityTiles) {
  struct Case {
    double x, y;
    // The numbers are leaf indexes. At (150, 75) lies the free-space tile, leaf 2, which the
    // lenient rule returns and the strict one does not; (500, 500) is outside the 200 by 100 area.
    std::optional<std::size_t> strict, lenient;
  } cases[] = {{50, 50, 0, 0}, {150, 25, 1, 1}, {150, 75, std::nullopt, 2}, {500, 500, std::nullopt, std::nullopt}};
  for (const bool withIndex : {true, false}) {
    // Both ways of searching must agree, so each point is asked once through the index and once
    // without it.
    const TreemapTileHitTest hits(leaves, withIndex ? &index : nullptr);
    for (const auto& c : cases) {
      EXPECT_EQ(hits.strict(c.x, c.y), c.strict) << c.x << "," << c.y << " index " << withIndex;
      EXPECT_EQ(hits.lenient(c.x, c.y), c.lenient) << c.x << "," << c.y << " index " << withIndex;
    }
  }
  // An index answer beyond the leaves given counts as no tile for the strict rule.
  const TreemapTileHitTest shorter(std::span<const TreemapLayoutSnapshot::LaidOutLeaf>(leaves).first(1), &index);
  // The index was built over three leaves and knows leaf 1 at this point, but the span holds leaf
  // 0 alone, so 1 would be out of range.
  EXPECT_EQ(shorter.strict(150, 25), std::nullopt);
  EXPECT_EQ(TreemapTileHitTest(Leaves{}, nullptr).lenient(1, 1), std::nullopt);
}

TEST_F(InteractionFixture, ClicksSelectBrowseOrOpenStorageAccounting) {
  interaction.click(frame(), {150, 25});
  interaction.click(frame(), {150, 75});
  interaction.doubleClick(frame(), {50, 50});
  // A click outside the tiles reports nothing, which the one-entry lists below confirm.
  interaction.click(frame(), {500, 500});
  EXPECT_TRUE(interaction.keyboardFocused);
  EXPECT_EQ(told.taps, std::vector<std::string>{"/r/b.bin"});
  EXPECT_EQ(told.browses, std::vector<std::string>{"/r/docs/a.txt"});
  // A click on the free-space tile goes to the storage accounting callback and does not appear
  // among the taps.
  EXPECT_EQ(told.bands, std::vector<TreemapCapacityBand>{TreemapCapacityBand::free});
  EXPECT_EQ(TreemapInteraction::tooltipText(frame(), {150, 75}), "Free space \xE2\x80\x94 click to open Storage Accounting");
  EXPECT_EQ(TreemapInteraction::tooltipText(frame(), {150, 25}), "/r/b.bin");
}

TEST_F(InteractionFixture, ASecondaryClickSelectsTheTileOrTheFolderShownButNeverAgain) {
  interaction.secondaryClick(frame(), {150, 75});            // capacity tile: the folder
  interaction.secondaryClick(frame("/r/b.bin"), {150, 25});  // already selected: nothing
  interaction.secondaryClick(frame(), {50, 50});
  EXPECT_EQ(told.taps, (std::vector<std::string>{"/r", "/r/docs/a.txt"}));
  // With no matching render every click falls back to the folder shown.
  Told before = told;
  interaction.click({{}, {}, nullptr, "/r", std::nullopt}, {50, 50});
  interaction.secondaryClick({{}, {}, nullptr, "/r", std::nullopt}, {50, 50});
  EXPECT_EQ(told.taps.back(), "/r");
  // The two calls add one tap between them, not two.
  EXPECT_EQ(told.taps.size(), before.taps.size() + 1);
}

TEST_F(InteractionFixture, TheContextMenuTargetsTheTileOrTheFolderWithoutRescanOverCapacity) {
  using Target = TreemapInteraction::MenuTarget;
  // With no hover location the menu is for the shown folder, and the second field, which allows a
  // rescan, is true.
  EXPECT_EQ(interaction.menuTarget(frame()), (Target{"/r", true, false}));
  interaction.hoverLocation = {{150, 75}};
  // Over a capacity tile the target is still the shown folder, but the rescan is withheld.
  EXPECT_EQ(interaction.menuTarget(frame()), (Target{"/r", false, false}));
  // The mark goes on after the index was built, and the third field of the target still turns true
  // for this tile.
  leaves[1].aiModelMark = TreemapLayoutSnapshot::AIModelTileMark{};
  interaction.hoverLocation = {{150, 25}};
  EXPECT_EQ(interaction.menuTarget(frame()), (Target{"/r/b.bin", true, true}));
}

TEST_F(InteractionFixture, ReturnOpensTheSelectionWhereItIsDrawnAndArrowsMoveWithoutHistory) {
  EXPECT_FALSE(interaction.returnKey(frame()));
  EXPECT_TRUE(interaction.returnKey(frame("/r/docs")));  // a container: itself
  EXPECT_FALSE(interaction.returnKey(frame("/r/free")));
  EXPECT_FALSE(interaction.returnKey(frame("/elsewhere/x")));
  // The calls that returned false sent no browse: the container is the single entry.
  EXPECT_EQ(told.browses, std::vector<std::string>{"/r/docs"});

  // Both b.bin and the free-space tile lie to the right with centres equally far away; the move
  // lands on the file and is reported through revealWithoutHistory.
  EXPECT_TRUE(interaction.arrowKey(frame("/r/docs/a.txt"), TreemapKeyboardNavigator::Direction::right));
  EXPECT_EQ(told.reveals, std::vector<std::string>{"/r/b.bin"});
  // With no tiles in the frame there is nowhere to move, so the key is reported as not handled.
  EXPECT_FALSE(interaction.arrowKey({{}, {}, nullptr, "/r", "/r/b.bin"}, TreemapKeyboardNavigator::Direction::left));
}

TEST_F(InteractionFixture, OnlyTheFocusNotificationForThisViewerFocusesIt) {
  interaction.focusRequested("other-viewer", "this-viewer");
  // A request that names no viewer is ignored just like one for another viewer; it is not taken as
  // meant for all.
  interaction.focusRequested(std::nullopt, "this-viewer");
  EXPECT_FALSE(interaction.keyboardFocused);
  interaction.focusRequested("this-viewer", "this-viewer");
  EXPECT_TRUE(interaction.keyboardFocused);
}

}  // namespace
}  // namespace quorrel
