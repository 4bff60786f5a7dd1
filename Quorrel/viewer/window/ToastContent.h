#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/random/Uuid.h"

namespace quorrel {

// A short message a viewer window shows over its content, possibly with an undo button or a
// recovery folder to reveal. Each toast gets a new id, so showing the same text again is a new
// toast.
struct ToastContent {
  Uuid id = Uuid::random();
  std::string message;
  std::optional<std::string> undoLabel;
  bool isError = false;
  bool isPending = false;
  std::optional<std::string> recoveryLocation;  // absolute path

  static ToastContent plain(std::string message) {
    ToastContent toast;
    toast.message = std::move(message);
    return toast;
  }

  // How long it stays before it goes by itself; nothing while it waits for the user or for work
  // (pending, undoable, or pointing at a recovery folder).
  std::optional<std::chrono::seconds> autoDismissDelay() const {
    if (isPending || undoLabel || recoveryLocation) {
      return std::nullopt;
    }
    return std::chrono::seconds(isError ? 8 : 4);
  }

  friend bool operator==(const ToastContent&, const ToastContent&) = default;
};

}  // namespace quorrel
