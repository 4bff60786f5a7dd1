#pragma once

#include "Quorrel/actions/ActionRequest.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// A destructive request waiting for the user's answer. Every step gets a new id, so an answer to
// a dialog that was replaced meanwhile is recognised as stale.
struct PendingConfirmation {
  enum class Stage { first, second };

  Uuid id = Uuid::random();
  ActionRequest request;
  Stage stage = Stage::first;

  friend bool operator==(const PendingConfirmation&, const PendingConfirmation&) = default;
};

}  // namespace quorrel
