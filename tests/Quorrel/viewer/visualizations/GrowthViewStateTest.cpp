/*
 * Exercises the growth view's decisions without drawing anything: whether a scan can become the
 * starting scan, what fills the main area, how changes are written and scaled, and how rows react
 * to a search. Most checks call static functions on plain values. The selection test instead
 * drives one state object through a sequence in which each step depends on the selection left by
 * the one before. Both columns share that selection, so events from either list have to be told
 * apart by column.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Quorrel/viewer/visualizations/GrowthViewState.h"

namespace quorrel {
namespace {

using GrowthState = GrowthViewState;
using GrowthFailure = ViewerGrowthBaseline::BaselineFailure;
using GrowthStatus = GrowthNode::Status;

TEST(GrowthViewStateTest, TheStartingScanGate) {
  struct Case {
    ViewerScanState scan;
    bool canSave, readOnly, safeMode, recovery, writing;
    bool disabled;
    std::optional<std::string_view> caption;
    std::string_view panelHelp;
  };
  const std::string_view save =
      "Save this completed scan as the starting scan, then choose File → Re-scan Now to compare changes.";
  // Rows are ordered to show which reason wins. Recovery text beats read-only text when both flags
  // are set. Safe mode without read-only shows the read-only caption yet leaves the button
  // enabled, so the caption and the disabled state must not be derived from each other. While
  // writing, the button is disabled with no caption, and only the help and label explain it.
  const std::vector<Case> cases{
      {ViewerScanState::scanning, false, false, false, false, false, true, GrowthState::waitText, GrowthState::waitText},
      {ViewerScanState::aborted, false, false, false, false, false, true, GrowthState::rescanText, GrowthState::rescanText},
      {ViewerScanState::complete, true, false, false, false, false, false, std::nullopt, save},
      {ViewerScanState::complete, true, true, true, false, false, true, GrowthState::readOnlyText, GrowthState::readOnlyText},
      {ViewerScanState::complete, true, true, true, true, false, true, GrowthState::recoveryText, GrowthState::recoveryText},
      {ViewerScanState::complete, true, false, true, false, false, false, GrowthState::readOnlyText, GrowthState::readOnlyText},
      {ViewerScanState::complete, true, false, false, false, true, true, std::nullopt,
       "Wait for this starting scan to finish saving."},
  };
  for (const Case& c : cases) {
    // Gate is filled by position and its order differs from Case: the scan state comes fifth here
    // but first there. Four neighbouring bools would swap silently, so keep this list in step with
    // the struct.
    const GrowthState::Gate gate{c.canSave, c.readOnly, c.safeMode, c.recovery, c.scan, c.writing};
    EXPECT_EQ(GrowthState::buttonDisabled(gate), c.disabled) << GrowthState::buttonHelp(gate, false);
    // The expected caption is a string_view, so it is copied into an optional string before
    // comparing, while an absent caption stays nullopt.
    EXPECT_EQ(GrowthState::gateCaption(gate), c.caption ? std::optional(std::string(*c.caption)) : std::nullopt);
    EXPECT_EQ(GrowthState::buttonHelp(gate, false), c.panelHelp);
    EXPECT_EQ(GrowthState::buttonLabel(gate), c.writing ? "Saving…" : "Use This Scan");
  }
  // The second argument of buttonHelp switches an enabled button from the first-save wording to
  // the replace wording. The gate itself is the same as in the plain complete row above.
  const GrowthState::Gate open{true, false, false, false, ViewerScanState::complete, false};
  EXPECT_EQ(GrowthState::buttonHelp(open, true),
            "Replace the starting scan with this completed scan. Future comparisons will start here.");
}

TEST(GrowthViewStateTest, FailuresAndWhatFillsTheView) {
  EXPECT_EQ(GrowthState::failureText(GrowthFailure::storageLimit).title, "Starting scan is larger than the storage limit");
  EXPECT_EQ(GrowthState::failureText(GrowthFailure::comparisonLoad).explanation,
            "Quorrel couldn’t read the saved starting scan for comparison.");
  // Precedence runs through these four lines. With the first flag false the chooser is shown
  // whatever failure is pending. With it true, a load failure blocks the comparison but a save
  // failure does not, and results already present (second flag) win over the load failure.
  EXPECT_EQ(GrowthState::mainContent(false, false, GrowthFailure::comparisonLoad), GrowthState::MainContent::chooseStartingScan);
  EXPECT_EQ(GrowthState::mainContent(true, false, GrowthFailure::comparisonLoad), GrowthState::MainContent::comparisonUnavailable);
  EXPECT_EQ(GrowthState::mainContent(true, false, GrowthFailure::save), GrowthState::MainContent::comparing);
  EXPECT_EQ(GrowthState::mainContent(true, true, GrowthFailure::comparisonLoad), GrowthState::MainContent::results);
  EXPECT_EQ(GrowthState::noEntriesText(false), "No allocated size changes since the starting scan.");
  EXPECT_EQ(GrowthState::noEntriesText(true), "No changes since the starting scan match this filter.");
}

TEST(GrowthViewStateTest, SignedDeltasAndBars) {
  // The lowest 64-bit value has a magnitude of 2^63, one more than the highest value can hold, so
  // negating it as a signed number would overflow. Magnitudes therefore have to be unsigned.
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(GrowthState::signedByteDelta(1'500), "+2 KB");
  // The sign is the typographic minus U+2212, not an ASCII hyphen, and sizes round: 1,500 bytes
  // reads as 2 KB. Zero carries no sign at all.
  EXPECT_EQ(GrowthState::signedByteDelta(-1'500), "\u22122 KB");
  EXPECT_EQ(GrowthState::signedByteDelta(0), "Zero KB");
  EXPECT_EQ(GrowthState::signedByteDelta(lowest), "\u22129.22 EB");
  EXPECT_EQ(GrowthState::signedByteDelta(highest), "+9.22 EB");
  // Entry fields are path, name, change in bytes, current size and status. The change is negative
  // in the shrinkers column.
  const std::vector<GrowthEntry> shrinkers{{"/r/a", "a", lowest, 0, GrowthStatus::removed}, {"/r/b", "b", -1, 5, GrowthStatus::shrunk}};
  EXPECT_EQ(GrowthState::maximumMagnitude(shrinkers), std::uint64_t{1} << 63);
  EXPECT_EQ(GrowthState::barFraction(lowest, GrowthState::maximumMagnitude(shrinkers)), 1.0);
  // A change of one byte against a maximum of 2^63 must still give a bar above zero, so the
  // division has to be done in floating point; an integer division would yield 0.
  EXPECT_GT(GrowthState::barFraction(-1, GrowthState::maximumMagnitude(shrinkers)), 0.0);
  // An empty column reports 1 rather than 0, which keeps the maximum usable as a divisor.
  EXPECT_EQ(GrowthState::maximumMagnitude({}), 1U);
  // The second line of the tooltip is the path relative to the root given, so /r/a under /r shows
  // as a, the same text as the name. A removed entry gets words in place of its size of 0.
  EXPECT_EQ(GrowthState::rowTooltip(shrinkers[0], "/r"),
            "a\na\nCurrent size on disk: not present in the current scan\nChange since starting scan: \u22129.22 EB");
  EXPECT_EQ(GrowthState::badge(shrinkers[0]), "deleted");
  EXPECT_EQ(GrowthState::badge({"/r/n", "n", 4, 4, GrowthStatus::added}), "new");
  // Only added and removed entries are badged here; a shrunk one is explained by its signed change
  // alone.
  EXPECT_FALSE(GrowthState::badge(shrinkers[1]).has_value());
}

TEST(GrowthViewStateTest, ColumnsShareOneSelectionAndDeletedItemsOpenNothing) {
  const std::vector<GrowthEntry> growers{{"/r/g", "g", 10, 10, GrowthStatus::grown}};
  const std::vector<GrowthEntry> shrinkers{{"/r/s", "s", -5, 1, GrowthStatus::shrunk}, {"/r/d", "d", -9, 0, GrowthStatus::removed}};
  // The selection starts on a grower, so Return pressed in the shrinkers column finds no row of
  // its own and is left unhandled.
  GrowthState state(std::string("/r/g"));
  EXPECT_FALSE(state.returnKey(shrinkers).handled) << "the selection is not this column's: the key passes on";
  EXPECT_EQ(state.returnKey(growers).path, "/r/g");

  const auto moved = state.listSelectionChanged(GrowthState::Column::shrinkers, std::string("/r/s"), shrinkers);
  EXPECT_TRUE(moved.reports);
  EXPECT_EQ(moved.path, "/r/s");
  // Moving the selection to the other column makes the first list drop its highlight and send
  // nullopt. Treating that as a real clear would wipe the selection just made, so a nullopt counts
  // only when the selected path is in the column that sent it.
  EXPECT_FALSE(state.listSelectionChanged(GrowthState::Column::growers, std::nullopt, growers).reports)
      << "the growers list losing its highlight keeps the shrinker";
  EXPECT_EQ(state.selectedPath(), "/r/s");

  const auto deleted = state.listSelectionChanged(GrowthState::Column::shrinkers, std::string("/r/d"), shrinkers);
  EXPECT_TRUE(deleted.reports);
  EXPECT_FALSE(deleted.path.has_value()) << "a deleted item is reported as none";
  // The deleted row stays selected inside the state although none was reported. Return is
  // therefore consumed, but with no path to open.
  const auto ret = state.returnKey(shrinkers);
  EXPECT_TRUE(ret.handled);
  EXPECT_FALSE(ret.path.has_value());
  EXPECT_EQ(GrowthState::actionable(std::string("/r/d"), shrinkers), nullptr);
  EXPECT_NE(GrowthState::actionable(std::string("/r/s"), shrinkers), nullptr);
  // Here the nullopt comes from the column that does hold the selection, /r/d, so it is a real
  // clear and is reported.
  const auto cleared = state.listSelectionChanged(GrowthState::Column::shrinkers, std::nullopt, shrinkers);
  EXPECT_TRUE(cleared.reports);
  EXPECT_FALSE(state.selectedPath().has_value());
  // The note is for a selection that neither column lists. A deleted row is listed, so it needs no
  // note even though it cannot be opened.
  EXPECT_TRUE(GrowthState::showsSelectionNote(std::string("/r/x"), growers, shrinkers));
  EXPECT_FALSE(GrowthState::showsSelectionNote(std::string("/r/d"), growers, shrinkers));
}

TEST(GrowthViewStateTest, TheSearchFiltersEachColumn) {
  const std::vector<GrowthEntry> growers{{"/r/a", "a", 3, 3, GrowthStatus::added}, {"/r/b", "b", 2, 2, GrowthStatus::grown}};
  InvestigationPresentationState search;
  search.isActive = true;
  search.mode = InvestigationFilterMode::includeMatches;
  // Only b is matched. Include mode drops a and leaves one row; highlight mode keeps both and dims
  // a to 0.28 instead, so filtering and opacity must agree on the mode.
  search.matchedPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/r/b"});
  EXPECT_EQ(GrowthState::filteredEntries(growers, search).size(), 1U);
  search.mode = InvestigationFilterMode::highlightOnly;
  EXPECT_EQ(GrowthState::filteredEntries(growers, search).size(), 2U);
  EXPECT_EQ(GrowthState::rowOpacity(growers[0], search), 0.28);
  EXPECT_EQ(GrowthState::rowOpacity(growers[1], search), 1);
}

}  // namespace
}  // namespace quorrel
