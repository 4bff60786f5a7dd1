#pragma once

#include <optional>
#include <string>

#include "Quorrel/viewer/window/ToastContent.h"

namespace quorrel {

// What a toast shows for its content and the actions its host supplies: the status mark, which
// buttons, how many lines of the message, and what a screen reader says.
struct ActionToastControls {
  enum class StatusMark { progress, error, success };

  StatusMark mark = StatusMark::success;
  bool showsUndo = false;    // an Undo label and an undo action
  bool showsReveal = false;  // a recovery location and a way to show it
  bool showsCopy = false;    // a recovery location and a way to copy it
  std::optional<int> messageLineLimit;  // two lines, unless a recovery location needs the room
  std::string messageAccessibilityLabel;

  friend bool operator==(const ActionToastControls&, const ActionToastControls&) = default;

  static ActionToastControls of(const ToastContent& content, bool canUndo, bool canReveal, bool canCopy);
};

}  // namespace quorrel
