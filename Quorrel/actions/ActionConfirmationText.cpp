/*
 * Words the confirmation dialogs from the request's kind, the stage and the reclaim estimate. A
 * deletion has two stages with different texts, and the estimate appears only before the last one.
 */
#include "Quorrel/actions/ActionConfirmationText.h"

#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

std::string reclaimEstimateWording(const ReclaimEstimate& estimate) {
  // get_if gives null for every other kind of estimate, which then gets the sentence without a
  // figure.
  if (const auto* bound = std::get_if<AllocatedByteUpperBound>(&estimate.value)) {
    return "This scan observed up to " + formatFileByteCount(bound->allocatedBytes()) +
           " allocated to this path. That is not a prediction of available capacity.";
  }
  return "Available-capacity change cannot be predicted before this action.";
}

ActionConfirmationText ActionConfirmationText::of(const PendingConfirmation& confirmation) {
  const ActionRequest& request = confirmation.request;
  const std::string name = displayedName(lastPathComponent(request.target));
  // The stage is not looked at here, so every request that is not a deletion gets this one text.
  if (request.kind != ActionRequestKind::delete_) {
    return {"Move \"" + name + "\" to the Trash?",
            "You can recover it from the Trash. " + reclaimEstimateWording(request.reclaimEstimate), "Move to Trash"};
  }
  if (confirmation.stage == PendingConfirmation::Stage::first) {
    return {"Permanently delete \"" + name + "\"?",
            "The file will be removed without going through the Trash. " +
                reclaimEstimateWording(request.reclaimEstimate),
            "Delete"};
  }
  // Reached only by a deletion past its first stage.
  return {"This cannot be undone.", "Confirm permanent deletion. There is no undo and no Trash recovery.",
          "Delete Forever"};
}

}  // namespace quorrel
