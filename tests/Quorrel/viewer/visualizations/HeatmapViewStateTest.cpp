/*
 * Covers the heat map's logic apart from drawing: cell size and colour strength, which rows
 * survive a search, and a keyboard cursor that moves over the surviving rows. Static functions
 * turn a model and a search into a list of row indexes, and that list is passed with the model
 * into each cursor call. The state object keeps the cursor and a timed selection note. Time comes
 * from a manual clock and a queue drained by hand, so the tests decide exactly when the note's
 * hide step runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Quorrel/viewer/visualizations/HeatmapViewState.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using HeatArrow = HeatmapViewState::Arrow;

// `folders` folder rows /r/d0… with two kind columns, then "Other" for /r/x and /r/y.
HeatmapModel heatViewModel(int folders) {
  // A folder row has its own path and holds just that path. The closing summary row has no path of
  // its own but holds two folders, one written with a trailing slash so that both spellings go
  // through the containment check.
  HeatmapModel model;
  model.columns = {{FileKindCategory::video}, {HeatmapColumnModel::OtherKinds{{FileKindCategory::audio}}}};
  for (int index = 0; index < folders; ++index) {
    const std::string path = "/r/d" + std::to_string(index);
    model.rows.push_back({"d" + std::to_string(index), path, {path}, {100, 25}, 2});
  }
  model.rows.push_back({"Other", std::nullopt, {"/r/x", "/r/y/"}, {0, 0}, 0});
  return model;
}

// The sets are taken by value and moved into shared const sets, so a search built here owns its
// paths and can outlive the caller's arguments.
InvestigationPresentationState heatSearch(InvestigationFilterMode mode, InvestigationPathSet matched,
                                          InvestigationPathSet context = {}) {
  InvestigationPresentationState search;
  search.isActive = true;
  search.mode = mode;
  search.matchedPaths = std::make_shared<const InvestigationPathSet>(std::move(matched));
  search.contextPaths = std::make_shared<const InvestigationPathSet>(std::move(context));
  return search;
}

// Members are initialised in declaration order, so the clock, the queue and the counter exist
// before the state that is given them, and they are destroyed after it.
struct HeatmapViewStateTest : ::testing::Test {
  ManualClock clock;
  MainQueue queue;
  int changes = 0;
  HeatmapViewState state{clock, queue, [this] { ++changes; }};

  // Steps still queued at the end of a test run here, while the state is alive; the fixture's
  // members are destroyed only after TearDown.
  void TearDown() override { queue.drain(); }
};

TEST_F(HeatmapViewStateTest, CellSizesAndIntensities) {
  // The second argument is the column count. Both unclamped widths fit (706 - 4 x columns) /
  // columns: 690 / 4 = 172.5 and 674 / 8 = 84.25, the latter raised to the minimum of 94.
  EXPECT_EQ(HeatmapViewState::cellSize(3, 4, {900, 500}), (HeatmapViewState::Size{172.5, 64}));
  EXPECT_EQ(HeatmapViewState::cellSize(3, 8, {900, 500}).width, 94) << "84.25 clamps up: the table scrolls";
  // A zero row count gives the minimum in both directions, although four columns would otherwise
  // be 172.5 wide.
  EXPECT_EQ(HeatmapViewState::cellSize(0, 4, {900, 500}), (HeatmapViewState::Size{94, 28}));
  // Strength grows in proportion to the largest value in the list, from 0.18 up to 0.80: 10 of 40
  // gives 0.18 + 0.155 = 0.335. Zero is a separate faint 0.04, which also covers a list of zeros,
  // where there is no maximum to divide by.
  EXPECT_DOUBLE_EQ(HeatmapViewState::intensity(40, {10, 40, 0}), 0.80);
  EXPECT_DOUBLE_EQ(HeatmapViewState::intensity(10, {10, 40, 0}), 0.18 + 0.62 / 4);
  EXPECT_DOUBLE_EQ(HeatmapViewState::intensity(0, {10, 40, 0}), 0.04);
  EXPECT_DOUBLE_EQ(HeatmapViewState::intensity(0, {0, 0}), 0.04);
}

TEST_F(HeatmapViewStateTest, RowsTheSearchLeavesAndTheirOpacity) {
  const HeatmapModel model = heatViewModel(3);
  EXPECT_EQ(HeatmapViewState::visibleRows(model, {}).size(), 4U);
  const auto include = heatSearch(InvestigationFilterMode::includeMatches, {"/r/d1/f"}, {"/r/d1", "/r"});
  // The results are indexes into model.rows, not copies of rows. Row 1 stays because its folder is
  // in the context set of the match /r/d1/f; row 3 is the summary row, which these searches do not
  // remove.
  EXPECT_EQ(HeatmapViewState::visibleRows(model, include), (std::vector<std::size_t>{1, 3}));
  // The only match lies directly in /r and in no folder row, so all three folders go.
  const auto onlyFiles = heatSearch(InvestigationFilterMode::includeMatches, {"/r/own.txt"}, {"/r"});
  EXPECT_EQ(HeatmapViewState::visibleRows(model, onlyFiles), (std::vector<std::size_t>{3})) << "only summary rows";
  const auto exclude = heatSearch(InvestigationFilterMode::excludeMatches, {"/r/d0"});
  EXPECT_EQ(HeatmapViewState::visibleRows(model, exclude), (std::vector<std::size_t>{1, 2, 3}));
  const auto highlight = heatSearch(InvestigationFilterMode::highlightOnly, {"/r/d2"});
  EXPECT_EQ(HeatmapViewState::visibleRows(model, highlight).size(), 4U);
  EXPECT_EQ(HeatmapViewState::rowOpacity(model.rows[0], highlight), 0.28);
  EXPECT_EQ(HeatmapViewState::rowOpacity(model.rows[2], highlight), 1);
  EXPECT_EQ(HeatmapViewState::rowOpacity(model.rows[3], highlight), 1) << "summary rows stay";
  EXPECT_EQ(HeatmapViewState::emptyState(true).title, "No matching directories");
  EXPECT_EQ(HeatmapViewState::emptyState(false).title, "No file kinds");
}

TEST_F(HeatmapViewStateTest, ArrowsStopAtTheEdgesAndSummaryRowsOpenNothing) {
  const HeatmapModel model = heatViewModel(2);
  const auto visible = HeatmapViewState::visibleRows(model, {});
  // The cursor starts at the first row and first column, so Up and Left have nowhere to go and the
  // keys pass on.
  EXPECT_FALSE(state.arrow(HeatArrow::up, model, visible).handled);
  EXPECT_FALSE(state.arrow(HeatArrow::left, model, visible).handled);
  const auto right = state.arrow(HeatArrow::right, model, visible);
  EXPECT_TRUE(right.handled);
  EXPECT_EQ(right.reportedPath, "/r/d0") << "moving within a row reports it again";
  state.arrow(HeatArrow::right, model, visible);
  EXPECT_FALSE(state.arrow(HeatArrow::right, model, visible).handled) << "column C is the last";
  EXPECT_EQ(state.returnKey(model, visible), "/r/d0");
  state.arrow(HeatArrow::down, model, visible);
  // The second Down leaves d1 for the summary row. The move is handled, yet no path is reported
  // because that row stands for several folders.
  const auto onOther = state.arrow(HeatArrow::down, model, visible);
  EXPECT_TRUE(onOther.handled);
  EXPECT_FALSE(onOther.reportedPath.has_value());
  EXPECT_FALSE(state.arrow(HeatArrow::down, model, visible).handled);
  EXPECT_FALSE(state.returnKey(model, visible).has_value());
  EXPECT_EQ(state.accessibilitySummary(model, visible).second,
            "Use Left and Right for file-kind columns, and Up and Down for directory rows. Return is unavailable "
            "because this is a combined summary row.");
  EXPECT_EQ(state.accessibilitySummary(model, visible).first, "Other, Summary row, Other kinds allocated Zero KB.");
  EXPECT_FALSE(state.arrow(HeatArrow::up, model, {}).handled) << "no rows: no key is taken";
}

TEST_F(HeatmapViewStateTest, TheCursorIsClampedWhenTheModelShrinks) {
  const HeatmapModel big = heatViewModel(9);
  const auto bigRows = HeatmapViewState::visibleRows(big, {});
  // Nine folders and the summary row make ten rows, so eight steps down end on row 8 without
  // touching the edge.
  for (int step = 0; step < 8; ++step) {
    state.arrow(HeatArrow::down, big, bigRows);
  }
  EXPECT_EQ(state.position().row, 8);
  const HeatmapModel small = heatViewModel(3);
  // The step is taken first and the result clamped afterwards: 8 goes to 7, then to 3, the last of
  // four rows. Clamping before the step would have ended on row 2.
  const auto outcome = state.arrow(HeatArrow::up, small, HeatmapViewState::visibleRows(small, {}));
  EXPECT_TRUE(outcome.handled);
  EXPECT_EQ(state.position().row, 3);
  EXPECT_FALSE(outcome.reportedPath.has_value()) << "row 3 is Other";
}

TEST_F(HeatmapViewStateTest, TheSelectionMovesTheCursorAndShowsTheNoteFor900Milliseconds) {
  const HeatmapModel model = heatViewModel(2);
  const auto visible = HeatmapViewState::visibleRows(model, {});
  // Containment works on whole path components. /r/y/ holds a file at any depth below it, but /r/x
  // does not hold /r/xy although the text begins the same.
  EXPECT_TRUE(HeatmapViewState::rowHoldsPath(model.rows[2], "/r/y/deep/file"));
  EXPECT_FALSE(HeatmapViewState::rowHoldsPath(model.rows[2], "/r/xy"));
  state.selectionChanged(std::string("/r/x/inner.mov"), model, visible);
  EXPECT_EQ(state.position().row, 2) << "a file in a folded folder lands on Other";
  EXPECT_TRUE(state.selectionFeedbackVisible());
  EXPECT_EQ(state.footer(), "Updating Heat Map selection...");
  clock.advance(500ms);
  queue.drain();
  // On a timeline from the first selection, its hide step falls due at 900 ms and this second
  // selection is made at 500 ms, so the note must last until 1400 ms. The checks fall at 1000 ms
  // and 1400 ms, each after a drain so that queued steps have run.
  state.selectionChanged(std::string("/r/d1"), model, visible);
  clock.advance(500ms);
  queue.drain();
  EXPECT_TRUE(state.selectionFeedbackVisible()) << "the first change's hide step is void";
  clock.advance(400ms);
  queue.drain();
  EXPECT_FALSE(state.selectionFeedbackVisible());
  EXPECT_EQ(state.position().row, 1);
  state.selectionChanged(std::string("/elsewhere"), model, visible);
  state.selectionChanged(std::nullopt, model, visible);
  EXPECT_FALSE(state.selectionFeedbackVisible()) << "an empty selection hides the note at once";
  EXPECT_EQ(state.position().row, 1) << "a path no row holds leaves the cursor";
}

}  // namespace
}  // namespace quorrel
