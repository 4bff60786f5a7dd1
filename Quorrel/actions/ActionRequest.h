#pragma once

#include <optional>
#include <string>

#include "Quorrel/actions/ActionRequestKind.h"
#include "Quorrel/actions/ActionTargetPrecondition.h"
#include "core/coverage/reclaim/ReclaimEstimate.h"

namespace quorrel {

// What the user asked to do to one item, with the item's identity as they reviewed it.
struct ActionRequest {
  ActionRequestKind kind = ActionRequestKind::reveal;
  std::string target;  // absolute path, as bytes
  // Absent when the caller had none; the service then captures one just before acting.
  std::optional<ActionTargetPrecondition> reviewedPrecondition;
  // What the confirmation showed the action would free; returned as the outcome's before half.
  ReclaimEstimate reclaimEstimate = ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::scanAllocationUnavailable);

  friend bool operator==(const ActionRequest&, const ActionRequest&) = default;
};

}  // namespace quorrel
