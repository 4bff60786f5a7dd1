/*
 * Takes a file action from the user's request through confirmation to its result: a request is
 * screened, given an identity snapshot and a size estimate, shown as a confirmation where its kind
 * needs one, and then handed to the action service. The outcome sets the toast, the undo handle
 * and the analytics record, and a changed path is re-read so that the tree and selection follow.
 * Undo runs the same way through a restore. Asynchronous callbacks hold the model weakly and check
 * that it still exists, and that their task or request generation is still current, before
 * touching it.
 */
#include <sstream>
#include <utility>

#include "Quorrel/actions/ActionService.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// Names in messages are shown lossy; the action itself always gets the path's bytes.
std::string actionDisplayName(std::string_view path) { return displayedName(lastPathComponent(path)); }

AnalyticsEvent::ActionCategory actionAnalyticsCategory(ActionRequestKind kind) {
  switch (kind) {
    case ActionRequestKind::reveal: return AnalyticsEvent::ActionCategory::revealInFinder;
    case ActionRequestKind::moveToTrash: return AnalyticsEvent::ActionCategory::moveToTrash;
    case ActionRequestKind::delete_: return AnalyticsEvent::ActionCategory::deletePermanently;
    case ActionRequestKind::compress: return AnalyticsEvent::ActionCategory::compress;
  }
  // Reached when `kind` holds none of the four values, so a kind added without a case would be
  // counted as a reveal.
  return AnalyticsEvent::ActionCategory::revealInFinder;
}

// The path the actor must re-read after `outcome`; none after a reveal, which changes nothing.
// A compression names the archive itself: the actor re-reads only the path it is given, and the
// folder's own entry would not bring the new file into the tree while Watch is off.
std::optional<std::string> actionChangedPath(const ActionOutcome& outcome) {
  if (const auto* compressed = std::get_if<ActionOutcome::Compressed>(&outcome.value)) {
    return compressed->archive;
  }
  if (const auto* restored = std::get_if<ActionOutcome::Restored>(&outcome.value)) {
    return restored->to;
  }
  // The path in the Trash is not reported; the place the item left is what has to be re-read.
  if (const auto* moved = std::get_if<ActionOutcome::MovedToTrash>(&outcome.value)) {
    return moved->mutation.originalPath;
  }
  if (const auto* deleted = std::get_if<ActionOutcome::Deleted>(&outcome.value)) {
    return deleted->mutation.originalPath;
  }
  return std::nullopt;
}

// Reading an item's identity may hang on a dead mount; ten seconds is the viewer's read deadline.
constexpr double actionPreflightDeadlineSeconds = 10.0;

}  // namespace

// The injected callback takes precedence over the global setting. Nothing is cached here, so
// callers see a change of mode at their next check.
bool ViewerViewModel::isReadOnlyModeOn() const {
  return services_.isReadOnlyMode ? services_.isReadOnlyMode() : isReadOnlyModeEnabled();
}

// Shared by the request and confirm steps. Clearing the pending confirmation also takes down a
// dialog that an earlier request left open. The refusal is recorded as a failed action, although
// the service was never called.
void ViewerViewModel::refuseInReadOnlyMode(const ActionRequest& request) {
  toasts_.showError(ActionError::of(ActionErrorCode::safeModeEnabled).errorDescription());
  pendingConfirmation = std::nullopt;
  analytics_.recordAction(actionAnalyticsCategory(request.kind), AnalyticsEvent::Outcome::failed,
                        AnalyticsEvent::StableErrorCategory::permissionDenied);
}

// The entry point for an action. Bumping the generation before any check means that even a refused
// request, or one that needs no dialog, invalidates an identity read still under way for an older
// one, so that read cannot open its dialog later.
void ViewerViewModel::requestAction(ActionRequest request) {
  ++actionRequestGeneration_;
  // An imported scan refuses every kind, reveal included, whereas read-only mode below still lets
  // a reveal through.
  if (isImportedSavedScan()) {
    toasts_.showError(std::string(savedScanReadOnlyText));
    pendingConfirmation = std::nullopt;
    return;
  }
  if (request.kind != ActionRequestKind::reveal && isReadOnlyModeOn()) {
    refuseInReadOnlyMode(request);
    return;
  }
  if (!requiresConfirmation(request.kind)) {
    performAction(request);
    return;
  }
  // The caller already supplied the identity the user reviewed, so no disk read is needed and the
  // dialog is presented at once.
  if (request.reviewedPrecondition) {
    presentConfirmation(preflightAction(std::move(request)));
    return;
  }
  // Created on first need and then reused by later requests.
  if (!actionPreflightBroker_) {
    actionPreflightBroker_ = std::make_shared<ScanIOBroker>(
        ScanIOPolicy::protectedTimeout(actionPreflightDeadlineSeconds), services_.clock);
  }
  // Taken out before the call because `request` is moved into the completion's capture in the same
  // argument list. The read works on this string alone and does not touch the model.
  const std::string target = request.target;
  actionPreflightBroker_->performThen(
      std::stop_token{},
      [target](const ScanIOControl&) { return ActionTargetPrecondition::capture(target); }, services_.mainQueue,
      [self = weakRef(), generation = actionRequestGeneration_,
       request = std::move(request)](ScanIOResult<std::optional<ActionTargetPrecondition>> read) mutable {
        auto model = self.lock();
        // With two quick requests, say generations 4 and 5, the read for 4 finds 5 here and is
        // dropped, so the older request cannot replace the newer dialog.
        if (!model || model->actionRequestGeneration_ != generation) {
          return;
        }
        // Unreadable now: the service reads it again just before acting.
        request.reviewedPrecondition = read.hasValue() ? read.value() : std::nullopt;
        model->presentConfirmation(model->preflightAction(std::move(request)));
      });
}

// Fills in a reclaim estimate for the dialog from the scanned tree. An estimate the caller already
// supplied is kept. If the path is not in the tree, its size is negative, or no bound can be made,
// the estimate stays Unknown and the request goes on regardless.
ActionRequest ViewerViewModel::preflightAction(ActionRequest request) const {
  if (!requiresConfirmation(request.kind)) {
    return request;
  }
  if (std::holds_alternative<ReclaimEstimate::Unknown>(request.reclaimEstimate.value)) {
    const std::optional<IndexNodeView> found = node(standardizePath(request.target));
    if (found.has_value() && found->size() >= 0) {
      // The scanned size serves as an upper bound, not a promise: a node of 4096 bytes is offered
      // as at most 4096, tagged with its source and the current time.
      if (auto bound = AllocatedByteUpperBound::make(
              found->size(), {ReclaimEvidence::Source::scanAllocatedBytes, services_.currentDate()})) {
        request.reclaimEstimate = ReclaimEstimate{*bound};
      }
    }
  }
  return request;
}

// A fresh id per presentation is what lets confirm and cancel tell this dialog from one it
// replaced, even when both carry the same request.
void ViewerViewModel::presentConfirmation(ActionRequest request) {
  pendingConfirmation = PendingConfirmation{Uuid::random(), std::move(request), PendingConfirmation::Stage::first};
}

void ViewerViewModel::confirmPendingAction(const PendingConfirmation& confirmation) {
  // A dialog that was replaced (a newer request, or the second stage of a deletion) must not run
  // the request it showed.
  if (!pendingConfirmation->has_value() || (*pendingConfirmation)->id != confirmation.id) {
    return;
  }
  // Copied because `confirmation` may refer to the pending value itself, which is reset before the
  // request is performed.
  const ActionRequest request = confirmation.request;
  // Checked again because the mode may have been switched on while the dialog was open.
  if (request.kind != ActionRequestKind::reveal && isReadOnlyModeOn()) {
    refuseInReadOnlyMode(request);
    return;
  }
  if (!requiresSecondConfirmation(request.kind) || confirmation.stage == PendingConfirmation::Stage::second) {
    // Cleared before performing, so a repeated confirm of the same dialog finds nothing pending
    // and cannot run the action twice.
    pendingConfirmation = std::nullopt;
    performAction(request);
    return;
  }
  // The second stage gets a new id. If stage one had id A and this one has B, another confirm of A
  // no longer matches and returns; confirming B performs the action.
  pendingConfirmation = PendingConfirmation{Uuid::random(), request, PendingConfirmation::Stage::second};
}

void ViewerViewModel::cancelPendingAction(const PendingConfirmation& confirmation) {
  // `pendingConfirmation` wraps an optional: the first dereference reaches the optional, the
  // second the confirmation in it. A stale dialog's cancel must neither close its successor nor be
  // recorded.
  if (!pendingConfirmation->has_value() || (*pendingConfirmation)->id != confirmation.id) {
    return;
  }
  pendingConfirmation = std::nullopt;
  analytics_.recordAction(actionAnalyticsCategory(confirmation.request.kind), AnalyticsEvent::Outcome::cancelled,
                        AnalyticsEvent::StableErrorCategory::none);
}

// For a target of `/data/logs`, a compression gives "Compressing logs…".
std::string ViewerViewModel::actionProgressTitle(const ActionRequest& request) {
  const std::string name = actionDisplayName(request.target);
  switch (request.kind) {
    case ActionRequestKind::reveal: return "Revealing " + name + " in File Manager\u2026";
    case ActionRequestKind::moveToTrash: return "Moving " + name + " to Trash\u2026";
    case ActionRequestKind::delete_: return "Deleting " + name + " permanently\u2026";
    case ActionRequestKind::compress: return "Compressing " + name + "\u2026";
  }
  return name;
}

void ViewerViewModel::performAction(const ActionRequest& request) {
  // Without a service nothing was attempted, so the user gets a message but no analytics record is
  // made.
  if (!actionService) {
    toasts_.showError(std::string(actionUnavailableText));
    return;
  }
  ToastContent progress = ToastContent::plain(actionProgressTitle(request));
  progress.isPending = true;
  toasts_.show(std::move(progress));
  const ViewerTask task;
  // The same task goes into the field and into the completion, which checks it for cancellation
  // before reporting anything.
  inFlightTask = task;
  // The completion captures `request` by value, since the caller's reference may be gone by the
  // time the result arrives on the main queue.
  actionService->perform(request, services_.mainQueue,
                         [self = weakRef(), request, task](ActionService::Result result) {
                           auto model = self.lock();
                           if (!model || task.isCancelled()) {
                             return;  // the window closed: no message, no reconciliation
                           }
                           if (!result) {
                             model->handleActionFailure(result.error(), request);
                             return;
                           }
                           // The outcome is reported before the re-read starts, so the success
                           // message does not wait for the tree to be updated.
                           model->handleActionOutcome(*result, request);
                           if (std::optional<std::string> changed = actionChangedPath(*result)) {
                             model->reconcileAfterAction(*changed, task);
                           }
                         });
}

// Returns text to append to a finished sentence, hence the leading spaces. Unknown says that
// nothing was observed yet; an estimate that is neither Unknown nor an observation, such as an
// upper bound, adds nothing, because it is not a measurement.
std::string ViewerViewModel::capacityObservationSentence(const ReclaimEstimate& afterMutation) {
  if (std::holds_alternative<ReclaimEstimate::Unknown>(afterMutation.value)) {
    return " Available-capacity change has not been observed yet.";
  }
  const auto* observed = std::get_if<ObservedCapacityChange>(&afterMutation.value);
  if (observed == nullptr) {
    return {};
  }
  const std::int64_t change = observed->availableCapacityDeltaBytes();
  if (change > 0) {
    return " Observed available-capacity change: " + formatSignedFileByteCount(change) + ".";
  }
  // Zero is a real sample and is worded differently from having no sample. For a trashed `a.txt`
  // the toast reads "Moved a.txt to Trash. Available capacity has not changed in this sample."
  if (change == 0) {
    return " Available capacity has not changed in this sample.";
  }
  return " Available capacity changed by " + formatSignedFileByteCount(change) + " in this sample.";
}

void ViewerViewModel::handleActionOutcome(const ActionOutcome& outcome, const ActionRequest& request) {
  ToastContent toast;
  std::optional<TrashHandle> handle;
  if (const auto* revealed = std::get_if<ActionOutcome::Revealed>(&outcome.value)) {
    toast.message = "Revealed " + actionDisplayName(revealed->target) + " in File Manager.";
  } else if (const auto* moved = std::get_if<ActionOutcome::MovedToTrash>(&outcome.value)) {
    const ActionMutationOutcome& mutation = moved->mutation;
    // Undo needs a distinct place to restore from. When the resulting path is missing or equals
    // the original, neither the handle nor the Undo label is set; the two must stay together.
    if (mutation.resultingPath && *mutation.resultingPath != mutation.originalPath) {
      handle = TrashHandle{mutation.originalPath, *mutation.resultingPath};
      toast.undoLabel = "Undo";
    }
    toast.message = "Moved " + actionDisplayName(mutation.originalPath) + " to Trash." +
                    capacityObservationSentence(mutation.reclaimReport.afterMutation);
  } else if (const auto* deleted = std::get_if<ActionOutcome::Deleted>(&outcome.value)) {
    toast.message = "Deleted " + actionDisplayName(deleted->mutation.originalPath) + " permanently." +
                    capacityObservationSentence(deleted->mutation.reclaimReport.afterMutation);
  } else if (const auto* compressed = std::get_if<ActionOutcome::Compressed>(&outcome.value)) {
    toast.message = "Created " + actionDisplayName(compressed->archive) + ".";
  } else if (const auto* restored = std::get_if<ActionOutcome::Restored>(&outcome.value)) {
    toast.message = "Restored " + actionDisplayName(restored->to) + ".";
  }
  toasts_.show(std::move(toast));
  // Assigned for every outcome, so a later reveal, compression or deletion discards the handle of
  // an earlier move to Trash.
  currentTrashHandle = std::move(handle);
  analytics_.recordAction(actionAnalyticsCategory(request.kind), AnalyticsEvent::Outcome::succeeded,
                        AnalyticsEvent::StableErrorCategory::none);
}

// Brings the tree, selection and visualization in line with the disk after an action. Without a
// volume actor there is nothing to re-read.
void ViewerViewModel::reconcileAfterAction(const std::string& path, ViewerTask task) {
  if (!volumeActor) {
    return;
  }
  volumeActor->reconcileChange(path, services_.mainQueue, [self = weakRef(), task] {
    auto model = self.lock();
    // The order matters: a snapshot is adopted only for a live model and an uncancelled task, and
    // the root is tested after adoption because the selection is checked against that root.
    if (!model || task.isCancelled() || !model->adoptPublishedSnapshot(false) || !model->snapshotRoot->has_value()) {
      return;
    }
    // Forced: the item the user just acted on must leave the selection even during a scan.
    model->navigation().revalidateSelection(**model->snapshotRoot, true);
    model->lastUpdateTick = *model->lastUpdateTick + 1;
    if (model->requests_) {
      model->requests_->warmVisualization(*model, TreemapRequestPriority::background);
    }
  });
}

// Folds detailed codes into the coarse categories analytics records. For example, `timedOut` and
// `fileSystemBusy` both become `unavailable`, and `safeModeEnabled` becomes `permissionDenied`,
// the category that read-only refusals record directly.
AnalyticsEvent::StableErrorCategory ViewerViewModel::analyticsErrorCategory(const ActionError& error) {
  using Category = AnalyticsEvent::StableErrorCategory;
  switch (error.code) {
    case ActionErrorCode::cancelled: return Category::none;
    case ActionErrorCode::targetMissing: return Category::notFound;
    case ActionErrorCode::targetChanged:
    case ActionErrorCode::destinationOccupied:
    case ActionErrorCode::outputCollision:
    case ActionErrorCode::rollbackRecovered: return Category::conflict;
    case ActionErrorCode::rollbackFailed:
    case ActionErrorCode::rollbackLocationUnknown:
    case ActionErrorCode::compressProducedNoArchive: return Category::inputOutput;
    case ActionErrorCode::insufficientSpace:
    case ActionErrorCode::appleScriptFailed:
    case ActionErrorCode::aiModelCompressionUnavailable:
    case ActionErrorCode::timedOut:
    case ActionErrorCode::fileSystemBusy: return Category::unavailable;
    case ActionErrorCode::underlying: return Category::unknown;
    case ActionErrorCode::pathOutsideRoot:
    case ActionErrorCode::targetIsScanRoot:
    case ActionErrorCode::safeModeEnabled:
    case ActionErrorCode::safeRootRequired:
    case ActionErrorCode::operationAccessUnavailable: return Category::permissionDenied;
  }
  return Category::unknown;
}

// Leaves `currentTrashHandle` untouched, so a failed action does not discard the handle of an
// earlier move to Trash.
void ViewerViewModel::handleActionFailure(const ActionError& error, const ActionRequest& request) {
  const bool cancelled = error.code == ActionErrorCode::cancelled;
  // A cancelled action leaves its progress toast until something replaces it.
  if (!cancelled) {
    std::string description = error.errorDescription();
    toasts_.showError(description.empty() ? "Action failed." : std::move(description), error.recoveryLocation());
  }
  analytics_.recordAction(actionAnalyticsCategory(request.kind),
                        cancelled ? AnalyticsEvent::Outcome::cancelled : AnalyticsEvent::Outcome::failed,
                        analyticsErrorCategory(error));
}

// Restores the item named by the current handle. The handle is cleared only after success; a
// refusal or failure keeps it, so the undo can be tried again.
void ViewerViewModel::undoLastTrash() {
  if (!currentTrashHandle->has_value() || !actionService) {
    return;
  }
  if (isReadOnlyModeOn()) {
    toasts_.showError(ActionError::of(ActionErrorCode::safeModeEnabled).errorDescription());
    analytics_.recordAction(AnalyticsEvent::ActionCategory::restoreFromTrash, AnalyticsEvent::Outcome::failed,
                          AnalyticsEvent::StableErrorCategory::permissionDenied);
    return;
  }
  const ViewerTask task;
  inFlightTask = task;
  // Copied because the field may be replaced or cleared by another action before the restore
  // completes.
  const TrashHandle handle = **currentTrashHandle;
  actionService->restore(handle, services_.mainQueue, [self = weakRef(), handle, task](ActionService::Result result) {
    auto model = self.lock();
    if (!model || task.isCancelled()) {
      return;
    }
    if (!result) {
      const ActionError& error = result.error();
      std::string description = error.errorDescription();
      // Unlike an action's, a cancelled undo says so: the item is still in the Trash.
      model->toasts_.showError(description.empty() ? "Restore failed." : std::move(description));
      model->analytics_.recordAction(AnalyticsEvent::ActionCategory::restoreFromTrash,
                                   error.code == ActionErrorCode::cancelled ? AnalyticsEvent::Outcome::cancelled
                                                                            : AnalyticsEvent::Outcome::failed,
                                   analyticsErrorCategory(error));
      return;
    }
    // May run well after this callback, so it captures the weak reference, not `model`, and
    // repeats the checks. That way a pending re-read does not keep a closed window's model alive.
    auto finish = [self, handle, task] {
      auto restored = self.lock();
      if (!restored || task.isCancelled()) {
        return;
      }
      // The restored item reaches the tree with the next flush.
      restored->currentTrashHandle = std::nullopt;
      restored->toasts_.show(ToastContent::plain("Restored " + actionDisplayName(handle.originalPath) + "."));
      restored->analytics_.recordAction(AnalyticsEvent::ActionCategory::restoreFromTrash,
                                      AnalyticsEvent::Outcome::succeeded, AnalyticsEvent::StableErrorCategory::none);
    };
    // With a volume actor, the success message waits for the re-read of the original path; without
    // one, it is shown right away.
    if (model->volumeActor) {
      model->volumeActor->reconcileChange(handle.originalPath, model->services_.mainQueue, std::move(finish));
    } else {
      finish();
    }
  });
}

std::string ViewerViewModel::formattedCount(std::int64_t count) const {
  std::ostringstream text;
  // The locale must be set before the number is written, as it decides the digit grouping: 1234567
  // becomes "1,234,567" where thousands are grouped with commas.
  text.imbue(locale_);
  text << count;
  return text.str();
}

}  // namespace quorrel
