/*
 * Tests the rules behind the list of largest files: which rows a search leaves, how bars and
 * dimming are worked out, which texts appear, and what a change of the list's selection should
 * cause. The functions called are static and take all they need as arguments, so no state carries
 * over from one check to the next. Absent rows mean the list is still being prepared, which is
 * kept apart from a list that is ready but empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorrel/viewer/visualizations/LeaderboardViewState.h"

namespace quorrel {
namespace {

using BoardState = LeaderboardViewState;
using BoardAction = BoardState::SelectionAction::Kind;

// The rows run from largest to smallest. The first has an empty folder text and the last a size of
// zero, the two edge cases used below.
std::vector<LeaderboardRowModel> boardRows() {
  return {{1, "/r/big.mov", "big.mov", 900, Timestamp{}, "", 7},
          {2, "/r/a/song.mp3", "song.mp3", 300, Timestamp{}, "a", 8},
          {3, "/r/a/empty.txt", "empty.txt", 0, Timestamp{}, "a", 9}};
}

InvestigationPresentationState boardSearch(InvestigationFilterMode mode, InvestigationPathSet matched) {
  InvestigationPresentationState search;
  search.isActive = true;
  search.mode = mode;
  search.matchedPaths = std::make_shared<const InvestigationPathSet>(std::move(matched));
  return search;
}

TEST(LeaderboardViewStateTest, TheSearchNarrowsOrDimsTheRowsAndTheBarsFollowTheLargestLeft) {
  const auto rows = std::optional(boardRows());
  EXPECT_EQ(BoardState::filteredRows(rows, {}).size(), 3U);
  // An empty match set means opposite things by mode: including matches leaves nothing, excluding
  // them leaves everything.
  EXPECT_TRUE(BoardState::filteredRows(rows, boardSearch(InvestigationFilterMode::includeMatches, {})).empty());
  EXPECT_EQ(BoardState::filteredRows(rows, boardSearch(InvestigationFilterMode::excludeMatches, {})).size(), 3U);
  const auto withoutBig = BoardState::filteredRows(rows, boardSearch(InvestigationFilterMode::excludeMatches, {"/r/big.mov"}));
  ASSERT_EQ(withoutBig.size(), 2U);
  // With the 900-byte row gone the largest left is 300, so the bars rescale and that row fills its
  // track. Dividing by the old maximum would give a third.
  EXPECT_EQ(BoardState::barFraction(withoutBig[0].sizeBytes, withoutBig[0].sizeBytes), 1.0);
  EXPECT_EQ(BoardState::barFraction(0, 300), 0.0);
  // A maximum of zero gives an empty bar instead of a division by zero.
  EXPECT_EQ(BoardState::barFraction(5, 0), 0.0);
  const auto highlight = boardSearch(InvestigationFilterMode::highlightOnly, {"/r/big.mov"});
  EXPECT_EQ(BoardState::filteredRows(rows, highlight).size(), 3U);
  EXPECT_EQ(BoardState::rowOpacity(rows->at(1), highlight), 0.28);
  EXPECT_EQ(BoardState::rowOpacity(rows->at(0), highlight), 1);
}

TEST(LeaderboardViewStateTest, HeaderContentAndTexts) {
  // The count alone cannot separate the first two states, as both pass 0; the optional tells them
  // apart.
  EXPECT_EQ(BoardState::content(std::nullopt, 0), BoardState::Content::progress);
  EXPECT_EQ(BoardState::content(std::vector<LeaderboardRowModel>{}, 0), BoardState::Content::empty);
  EXPECT_EQ(BoardState::content(boardRows(), 3), BoardState::Content::list);
  EXPECT_EQ(BoardState::headerText(0), "0 files");
  EXPECT_EQ(BoardState::headerText(1234567), "1,234,567 files");
  EXPECT_EQ(BoardState::emptyState(false).description, "This folder does not contain any indexed files.");
  EXPECT_EQ(BoardState::emptyState(true).title, "No matching large files");
  // An empty folder text means the file sits directly in the folder shown.
  EXPECT_EQ(BoardState::folderLine(boardRows()[0]), "This folder");
  EXPECT_EQ(BoardState::folderLine(boardRows()[1]), "a");
  EXPECT_EQ(BoardState::category(boardRows()[0]), FileKindCategory::video);
  EXPECT_TRUE(BoardState::showsSelectionNote(std::string("/r/other"), boardRows()));
  EXPECT_FALSE(BoardState::showsSelectionNote(std::string("/r/big.mov"), boardRows()));
  // No selection is not the same as a selection missing from the rows, so only the latter brings
  // up the note.
  EXPECT_FALSE(BoardState::showsSelectionNote(std::nullopt, boardRows()));
  EXPECT_EQ(BoardState::menuTarget(std::nullopt, "/r"), "/r");
}

// A default SelectionAction means do nothing. The last argument picks the channel: true reports
// through selectionChange, which can carry an empty selection, while false falls back to tap,
// which needs a path.
TEST(LeaderboardViewStateTest, TheListNeverClearsASelectionItCannotShow) {
  const auto rows = boardRows();
  const std::optional<std::string> shown = "/r/big.mov";
  // The list echoing back the selection it was given must not be reported again.
  EXPECT_EQ(BoardState::listSelectionChanged(shown, shown, rows, true), BoardState::SelectionAction{});
  EXPECT_EQ(BoardState::listSelectionChanged(std::string("/r/a/song.mp3"), shown, rows, true),
            (BoardState::SelectionAction{BoardAction::selectionChange, "/r/a/song.mp3"}));
  EXPECT_EQ(BoardState::listSelectionChanged(std::string("/r/a/song.mp3"), shown, rows, false),
            (BoardState::SelectionAction{BoardAction::tap, "/r/a/song.mp3"}));
  EXPECT_EQ(BoardState::listSelectionChanged(std::nullopt, shown, rows, true),
            (BoardState::SelectionAction{BoardAction::selectionChange, std::nullopt}));
  // The selected path is not among the rows, so the list has no highlight and sends nullopt by
  // itself. Passing that on would erase a selection made elsewhere.
  EXPECT_EQ(BoardState::listSelectionChanged(std::nullopt, std::string("/r/elsewhere"), rows, true), BoardState::SelectionAction{});
  // Clearing has no tap equivalent, so without the selectionChange channel it is dropped.
  EXPECT_EQ(BoardState::listSelectionChanged(std::nullopt, shown, rows, false), BoardState::SelectionAction{});
}

}  // namespace
}  // namespace quorrel
