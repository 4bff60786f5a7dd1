/*
 * Derives a toast's controls from its content and from what the host can do; a button needs both.
 */
#include "Quorrel/viewer/window/ActionToastControls.h"

namespace quorrel {

ActionToastControls ActionToastControls::of(const ToastContent& content, bool canUndo, bool canReveal, bool canCopy) {
  ActionToastControls controls;
  // Pending is tested first, so content that is both pending and an error gets the progress mark.
  controls.mark = content.isPending ? StatusMark::progress : content.isError ? StatusMark::error : StatusMark::success;
  controls.showsUndo = content.undoLabel.has_value() && canUndo;
  controls.showsReveal = content.recoveryLocation.has_value() && canReveal;
  controls.showsCopy = content.recoveryLocation.has_value() && canCopy;
  if (!content.recoveryLocation) {
    controls.messageLineLimit = 2;
  }
  controls.messageAccessibilityLabel = content.isError ? "Error: " + content.message : content.message;
  return controls;
}

}  // namespace quorrel
