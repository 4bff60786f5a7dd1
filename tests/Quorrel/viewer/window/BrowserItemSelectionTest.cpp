/*
 * Replays clicks and arrow keys against a selection value and compares the whole value after each
 * gesture. Written in braces, the value is the selected paths, the focus, the anchor and the base,
 * which holds the paths that a range drawn from the anchor is added to. A plain click empties the
 * base, while Ctrl and Shift gestures build on what earlier gestures left, so the order of steps
 * matters.
 */
#include "Quorrel/viewer/window/BrowserItemSelection.h"

#include <vector>

#include <gtest/gtest.h>

namespace quorrel {
namespace {

using PathSet = BrowserItemSelection::PathSet;

const std::vector<std::string> rowsAToE{"A", "B", "C", "D", "E"};

TEST(BrowserItemSelection, ClickShiftClickAndCtrlClickFollowTheDesktopGestures) {
  enum Gesture { click, shiftClick, ctrlClick, shiftCtrlClick };
  struct Step {
    Gesture gesture;
    std::string target;
    PathSet paths;
    std::string focused;
    std::string anchor;
    PathSet base;
  };
  // Each row starts from the value the row before it left. Step 4 toggles E on and puts the other
  // paths, A to C, in the base; step 5 then draws C to E from the new anchor E and adds the base,
  // which gives A to E. Step 9, with both keys, first takes the whole selection {A, D} as base,
  // then adds the range A to B.
  const Step steps[] = {
      {click, "C", {"C"}, "C", "C", {}},
      {shiftClick, "E", {"C", "D", "E"}, "E", "C", {}},
      {shiftClick, "A", {"A", "B", "C"}, "A", "C", {}},
      {ctrlClick, "E", {"A", "B", "C", "E"}, "E", "E", {"A", "B", "C"}},
      {shiftClick, "C", {"A", "B", "C", "D", "E"}, "C", "E", {"A", "B", "C"}},
      {ctrlClick, "B", {"A", "C", "D", "E"}, "B", "B", {"A", "C", "D", "E"}},
      {click, "D", {"D"}, "D", "D", {}},
      {ctrlClick, "A", {"A", "D"}, "A", "A", {"D"}},
      {shiftCtrlClick, "B", {"A", "B", "D"}, "B", "A", {"A", "D"}},
  };
  BrowserItemSelection selection;
  int number = 0;
  for (const Step& step : steps) {
    ++number;
    selection.select(step.target, rowsAToE, step.gesture == shiftClick || step.gesture == shiftCtrlClick,
                     step.gesture == ctrlClick || step.gesture == shiftCtrlClick);
    EXPECT_EQ(selection, (BrowserItemSelection{step.paths, step.focused, step.anchor, step.base})) << "step " << number;
  }
}

TEST(BrowserItemSelection, AShiftClickOutsideTheAnchorsListStartsANewRangeAndKeepsWhatLiesElsewhere) {
  // The anchor and one selected path belong to another folder's list.
  BrowserItemSelection selection{{"/other/x", "B"}, "B", "/other/x", {}};
  // The anchor is no row here, so the range starts at the focus B, which becomes the anchor. B to
  // D is selected, and /other/x goes into the base and so outlives the range.
  selection.select("D", rowsAToE, true, false);
  EXPECT_EQ(selection, (BrowserItemSelection{{"/other/x", "B", "C", "D"}, "D", "B", {"/other/x"}}));

  BrowserItemSelection unfocused{{"/other/x"}, "/other/y", "/other/x", {}};
  unfocused.select("D", rowsAToE, true, false);
  EXPECT_EQ(unfocused, (BrowserItemSelection{{"/other/x", "D"}, "D", "D", {"/other/x"}}));

  // A target that is not a row, or no rows at all: a plain click, or a Ctrl click with Ctrl.
  BrowserItemSelection stray = BrowserItemSelection::single("A");
  stray.select("Z", rowsAToE, true, false);
  EXPECT_EQ(stray, BrowserItemSelection::single("Z"));
  // With no rows there is no range to draw, so the Ctrl key decides: A is toggled on beside Z.
  stray.select("A", {}, true, true);
  EXPECT_EQ(stray, (BrowserItemSelection{{"A", "Z"}, "A", "A", {"Z"}}));
}

TEST(BrowserItemSelection, ThePrimaryPathIsTheSelectedFocusElseTheSmallestPath) {
  BrowserItemSelection selection = BrowserItemSelection::single("C");
  EXPECT_EQ(selection.primaryPath(), "C");
  // Toggling off the only path leaves focus and anchor at C, so a focus need not be selected.
  selection.select("C", rowsAToE, false, true);
  EXPECT_EQ(selection, (BrowserItemSelection{{}, "C", "C", {}})) << "Ctrl-click on the only item";
  EXPECT_EQ(selection.primaryPath(), std::nullopt);
  selection = BrowserItemSelection{{"E", "B", "D"}, "A", "A", {}};
  EXPECT_EQ(selection.primaryPath(), "B");
  // The byte 0xC3 sorts after z (0x7A) only when bytes compare as unsigned.
  EXPECT_EQ((BrowserItemSelection{{"/a/\xC3\xA9", "/a/z"}, std::nullopt, std::nullopt, {}}).primaryPath(), "/a/z")
      << "bytes order";
}

TEST(BrowserItemSelection, ArrowKeysMoveTheFocusClampedAtTheEnds) {
  struct Case {
    const char* what;
    BrowserItemSelection before;
    bool forward;
    bool extending;
    BrowserItemSelection after;
  };
  // When the focus is not among the rows, down enters at the first row and up at the last.
  const Case cases[] = {
      {"down", BrowserItemSelection::single("B"), true, false, BrowserItemSelection::single("C")},
      {"up", BrowserItemSelection::single("B"), false, false, BrowserItemSelection::single("A")},
      {"down on the last row stays and collapses", {{"D", "E"}, "E", "D", {}}, true, false,
       BrowserItemSelection::single("E")},
      {"up on the first row", BrowserItemSelection::single("A"), false, false, BrowserItemSelection::single("A")},
      {"no focus: down takes the first row", {}, true, false, BrowserItemSelection::single("A")},
      {"a focus elsewhere: up takes the last row", BrowserItemSelection::single("/x"), false, false,
       BrowserItemSelection::single("E")},
      {"shift-down extends from the anchor", BrowserItemSelection::single("B"), true, true,
       {{"B", "C"}, "C", "B", {}}},
  };
  for (const Case& c : cases) {
    BrowserItemSelection selection = c.before;
    selection.moveFocus(rowsAToE, c.forward, c.extending);
    EXPECT_EQ(selection, c.after) << c.what;
  }
  BrowserItemSelection untouched = BrowserItemSelection::single("B");
  untouched.moveFocus({}, true, false);
  EXPECT_EQ(untouched, BrowserItemSelection::single("B")) << "no rows";
}

}  // namespace
}  // namespace quorrel
