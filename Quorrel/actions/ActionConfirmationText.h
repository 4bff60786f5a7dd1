#pragma once

#include <string>

#include "Quorrel/actions/PendingConfirmation.h"
#include "core/coverage/reclaim/ReclaimEstimate.h"

namespace quorrel {

// What the confirmation dialog of a pending move to the Trash or deletion says. The primary
// button is always destructive and is followed by "Cancel".
struct ActionConfirmationText {
  std::string title;
  std::string message;
  std::string primaryButton;

  static constexpr std::string_view cancelButton = "Cancel";

  static ActionConfirmationText of(const PendingConfirmation& confirmation);

  friend bool operator==(const ActionConfirmationText&, const ActionConfirmationText&) = default;
};

// The sentence on how much the action may free: only a bound the scan saw is stated, and never as
// a promise of free space.
std::string reclaimEstimateWording(const ReclaimEstimate& estimate);

}  // namespace quorrel
