/*
 * Checks how a toast's content and three host flags combine into its status mark, buttons, line
 * limit and spoken label. A button needs both sides to agree, while the other values follow the
 * content.
 */
#include "Quorrel/viewer/window/ActionToastControls.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

using Mark = ActionToastControls::StatusMark;

TEST(ActionToastControls, ShowsOnlyTheButtonsBothTheContentAndTheHostAllow) {
  // All three flags are true, yet the content offers no action, so no button shows. The limit is 2
  // lines, but the label keeps all five.
  ToastContent error = ToastContent::plain("Could not move\nline 2\nline 3\nline 4\nline 5");
  error.isError = true;
  EXPECT_EQ(ActionToastControls::of(error, true, true, true),
            (ActionToastControls{Mark::error, false, false, false, 2, "Error: " + error.message}));

  ToastContent undoable = ToastContent::plain("Moved to Trash");
  undoable.undoLabel = "Undo";
  undoable.isPending = true;
  EXPECT_EQ(ActionToastControls::of(undoable, true, false, false),
            (ActionToastControls{Mark::progress, true, false, false, 2, "Moved to Trash"}));
  EXPECT_FALSE(ActionToastControls::of(undoable, false, false, false).showsUndo) << "a label without an action";
  EXPECT_EQ(undoable.autoDismissDelay(), std::nullopt) << "and still no automatic dismissal";

  ToastContent recovered = ToastContent::plain("Moved to Trash");
  // A recovery location lifts the limit of 2 lines.
  recovered.recoveryLocation = "/home/me/.local/share/Trash/files/x";
  EXPECT_EQ(ActionToastControls::of(recovered, true, true, false),
            (ActionToastControls{Mark::success, false, true, false, std::nullopt, "Moved to Trash"}));
  EXPECT_EQ(ActionToastControls::of(recovered, false, false, false).messageLineLimit, std::nullopt)
      << "no line limit even without the buttons";
}

}  // namespace
}  // namespace quorrel
