#pragma once

#include <optional>
#include <string>

#include "core/coverage/reclaim/ReclaimEstimateReport.h"

namespace quorrel {

// What a move to the Trash or a deletion did.
struct ActionMutationOutcome {
  std::string originalPath;  // the request's target
  // Where the item now is in the Trash, when that could be verified; always absent for a deletion.
  std::optional<std::string> resultingPath;
  // Before: the request's estimate; after: what the service observed.
  ReclaimEstimateReport reclaimReport;

  friend bool operator==(const ActionMutationOutcome&, const ActionMutationOutcome&) = default;
};

}  // namespace quorrel
