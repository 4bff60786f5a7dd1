/*
 * Carries a file action from the request through its confirmation to the message, the analytics
 * record and the re-read of the changed path. A request is refused, run at once, or given a
 * precondition and an estimate and then shown for confirmation; confirming it hands it to the
 * action service. Results return on the main queue, where each callback first checks that the
 * owner still lives before it touches this object. A generation number discards preflight reads of
 * older requests, a fresh id tells dialogs apart, and a shared task silences results after `stop`.
 * Undo takes a similar path from the kept trash handle.
 */
#include <utility>

#include "Quorrel/actions/ActionService.h"
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/viewer/model/ViewerAnalytics.h"
#include "Quorrel/viewer/model/ViewerFileActions.h"
#include "Quorrel/viewer/model/ViewerToasts.h"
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
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new kind is not handled.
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
  // After a removal the original path is the one to re-read, since that is where the item has gone
  // from the tree.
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

ViewerFileActions::ViewerFileActions(ObjectWillChange& willChange, Surroundings surroundings)
    : pendingConfirmation(willChange, std::nullopt),
      currentTrashHandle(willChange, std::nullopt),
      surroundings_(std::move(surroundings)) {}

void ViewerFileActions::stop() {
  // Cancelling marks the task that the result callbacks check. The service is not handed this
  // task, so an operation already begun is not stopped from here; only its message and re-read are
  // dropped.
  if (inFlightTask_) {
    inFlightTask_->cancel();
    inFlightTask_.reset();
  }
}

void ViewerFileActions::refuseInReadOnlyMode(const ActionRequest& request) {
  surroundings_.toasts.showError(ActionError::of(ActionErrorCode::safeModeEnabled).errorDescription());
  // The dialog goes too, since its request can't run in this mode. Both a new request and a
  // confirmation end up here.
  pendingConfirmation.set(std::nullopt);
  surroundings_.analytics.recordAction(actionAnalyticsCategory(request.kind), AnalyticsEvent::Outcome::failed,
                        AnalyticsEvent::StableErrorCategory::permissionDenied);
}

void ViewerFileActions::requestAction(ActionRequest request) {
  // Counted before any refusal, so that even a refused request makes an earlier preflight read,
  // still under way, drop its dialog.
  ++actionRequestGeneration_;
  // A saved scan refuses every kind, a reveal included, and this refusal is not recorded in the
  // analytics.
  if (surroundings_.isImportedSavedScan()) {
    surroundings_.toasts.showError(std::string(savedScanReadOnlyText));
    pendingConfirmation.set(std::nullopt);
    return;
  }
  // A reveal changes nothing on disk, so it passes in read-only mode.
  if (request.kind != ActionRequestKind::reveal && surroundings_.isReadOnlyModeOn()) {
    refuseInReadOnlyMode(request);
    return;
  }
  if (!requiresConfirmation(request.kind)) {
    performAction(request);
    return;
  }
  // A precondition that came with the request is kept and not read again, so the check stays tied
  // to the state it was captured from.
  if (request.reviewedPrecondition) {
    presentConfirmation(preflightAction(std::move(request)));
    return;
  }
  // Created at the first read that needs it, then shared by later requests.
  if (!actionPreflightBroker_) {
    actionPreflightBroker_ = std::make_shared<ScanIOBroker>(
        ScanIOPolicy::protectedTimeout(actionPreflightDeadlineSeconds), surroundings_.clock);
  }
  // The second callback takes `request` by move, and the order in which arguments are evaluated is
  // not fixed, so the read gets a copy of its own made beforehand.
  const std::string target = request.target;
  actionPreflightBroker_->performThen(
      std::stop_token{},
      [target](const ScanIOControl&) { return ActionTargetPrecondition::capture(target); }, surroundings_.mainQueue,
      [this, owner = surroundings_.lifetime(), generation = actionRequestGeneration_,
       request = std::move(request)](ScanIOResult<std::optional<ActionTargetPrecondition>> read) mutable {
        // If request 5 arrives while request 4 is still reading, the answer for 4 finds the
        // generation at 5 and shows no dialog.
        if (owner.expired() || actionRequestGeneration_ != generation) {
          return;
        }
        // Unreadable now: the service reads it again just before acting.
        request.reviewedPrecondition = read.hasValue() ? read.value() : std::nullopt;
        presentConfirmation(preflightAction(std::move(request)));
      });
}

ActionRequest ViewerFileActions::preflightAction(ActionRequest request) const {
  if (!requiresConfirmation(request.kind)) {
    return request;
  }
  // Only an unknown estimate is filled in; one that the caller supplied stays.
  if (std::holds_alternative<ReclaimEstimate::Unknown>(request.reclaimEstimate.value)) {
    // The path is normalised for the lookup alone; the request keeps its target as given.
    const std::optional<IndexNodeView> found = surroundings_.node(standardizePath(request.target));
    // When the tree has no such node, its size is negative or no bound can be made from it, the
    // estimate stays unknown and the confirmation is shown all the same.
    if (found.has_value() && found->size() >= 0) {
      if (auto bound = AllocatedByteUpperBound::make(
              found->size(), {ReclaimEvidence::Source::scanAllocatedBytes, surroundings_.currentDate()})) {
        request.reclaimEstimate = ReclaimEstimate{*bound};
      }
    }
  }
  return request;
}

void ViewerFileActions::presentConfirmation(ActionRequest request) {
  // The id is new each time, even for the same request, so an answer from an earlier dialog cannot
  // match this one.
  pendingConfirmation.set(PendingConfirmation{Uuid::random(), std::move(request), PendingConfirmation::Stage::first});
}

void ViewerFileActions::confirmPendingAction(const PendingConfirmation& confirmation) {
  // A dialog that was replaced (a newer request, or the second stage of a deletion) must not run
  // the request it showed.
  if (!pendingConfirmation->has_value() || (*pendingConfirmation)->id != confirmation.id) {
    return;
  }
  // Copied so that the request outlives the pending confirmation, which is cleared before the
  // action runs.
  const ActionRequest request = confirmation.request;
  // Checked again because the mode may have been switched on while the dialog was open.
  if (request.kind != ActionRequestKind::reveal && surroundings_.isReadOnlyModeOn()) {
    refuseInReadOnlyMode(request);
    return;
  }
  if (!requiresSecondConfirmation(request.kind) || confirmation.stage == PendingConfirmation::Stage::second) {
    // Cleared before the action starts, so confirming the same dialog twice runs it once: the
    // second call finds nothing pending.
    pendingConfirmation.set(std::nullopt);
    performAction(request);
    return;
  }
  // A kind that needs two confirmations gets its second dialog here. The new id makes another
  // confirmation of the first stage fail the check above, so it cannot count as the second.
  pendingConfirmation.set(PendingConfirmation{Uuid::random(), request, PendingConfirmation::Stage::second});
}

void ViewerFileActions::cancelPendingAction(const PendingConfirmation& confirmation) {
  // Closing a dialog that was already replaced must not take down the newer one, nor be recorded
  // as a cancelled action.
  if (!pendingConfirmation->has_value() || (*pendingConfirmation)->id != confirmation.id) {
    return;
  }
  pendingConfirmation.set(std::nullopt);
  surroundings_.analytics.recordAction(actionAnalyticsCategory(confirmation.request.kind), AnalyticsEvent::Outcome::cancelled,
                        AnalyticsEvent::StableErrorCategory::none);
}

std::string ViewerFileActions::actionProgressTitle(const ActionRequest& request) {
  const std::string name = actionDisplayName(request.target);
  switch (request.kind) {
    case ActionRequestKind::reveal: return "Revealing " + name + " in File Manager\u2026";
    case ActionRequestKind::moveToTrash: return "Moving " + name + " to Trash\u2026";
    case ActionRequestKind::delete_: return "Deleting " + name + " permanently\u2026";
    case ActionRequestKind::compress: return "Compressing " + name + "\u2026";
  }
  return name;
}

void ViewerFileActions::performAction(const ActionRequest& request) {
  // Without a service nothing has started, so there is no progress toast and no analytics record.
  if (!surroundings_.actionService) {
    surroundings_.toasts.showError(std::string(actionUnavailableText));
    return;
  }
  ToastContent progress = ToastContent::plain(actionProgressTitle(request));
  progress.isPending = true;
  // Shown before the service is called, so that the message for the outcome comes after it.
  surroundings_.toasts.show(std::move(progress));
  // The copies share one state: cancelling the member in `stop` is what the callback sees through
  // its own copy.
  const ViewerTask task;
  inFlightTask_ = task;
  surroundings_.actionService->perform(request, surroundings_.mainQueue,
                         [this, owner = surroundings_.lifetime(), request, task](ActionService::Result result) {
                           if (owner.expired() || task.isCancelled()) {
                             return;  // the window closed: no message, no reconciliation
                           }
                           if (!result) {
                             handleActionFailure(result.error(), request);
                             return;
                           }
                           handleActionOutcome(*result, request);
                           // A failure has returned by now, so only a successful action leads to a
                           // re-read; the message does not wait for it.
                           if (std::optional<std::string> changed = actionChangedPath(*result)) {
                             reconcileAfterAction(*changed, task);
                           }
                         });
}

// The sentences begin with a space because they are appended to a finished message.
std::string ViewerFileActions::capacityObservationSentence(const ReclaimEstimate& afterMutation) {
  if (std::holds_alternative<ReclaimEstimate::Unknown>(afterMutation.value)) {
    return " Available-capacity change has not been observed yet.";
  }
  const auto* observed = std::get_if<ObservedCapacityChange>(&afterMutation.value);
  // An estimate that is neither unknown nor an observed change adds no sentence.
  if (observed == nullptr) {
    return {};
  }
  // Positive means that more space is available than before. The wording reports the sample and
  // does not credit the action with the change; a loss keeps its sign in the text.
  const std::int64_t change = observed->availableCapacityDeltaBytes();
  if (change > 0) {
    return " Observed available-capacity change: " + formatSignedFileByteCount(change) + ".";
  }
  if (change == 0) {
    return " Available capacity has not changed in this sample.";
  }
  return " Available capacity changed by " + formatSignedFileByteCount(change) + " in this sample.";
}

void ViewerFileActions::handleActionOutcome(const ActionOutcome& outcome, const ActionRequest& request) {
  ToastContent toast;
  std::optional<TrashHandle> handle;
  if (const auto* revealed = std::get_if<ActionOutcome::Revealed>(&outcome.value)) {
    toast.message = "Revealed " + actionDisplayName(revealed->target) + " in File Manager.";
  } else if (const auto* moved = std::get_if<ActionOutcome::MovedToTrash>(&outcome.value)) {
    const ActionMutationOutcome& mutation = moved->mutation;
    // Undo is offered only if the item's new path is known and differs from the old one, because
    // restoring needs both.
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
  surroundings_.toasts.show(std::move(toast));
  // Set after each successful action, not just a move to the Trash: a later reveal or compression
  // replaces the handle with none and so ends the earlier undo. A failed action leaves it alone.
  currentTrashHandle.set(std::move(handle));
  surroundings_.analytics.recordAction(actionAnalyticsCategory(request.kind), AnalyticsEvent::Outcome::succeeded,
                        AnalyticsEvent::StableErrorCategory::none);
}

void ViewerFileActions::reconcileAfterAction(const std::string& path, ViewerTask task) {
  if (!surroundings_.volumeActor) {
    return;
  }
  // The task goes along, so a `stop` during the re-read still prevents the tree from being
  // adopted.
  surroundings_.volumeActor->reconcileChange(path, surroundings_.mainQueue,
                                             [this, owner = surroundings_.lifetime(), task] {
                                               if (!owner.expired() && !task.isCancelled()) {
                                                 surroundings_.adoptReconciledTree();
                                               }
                                             });
}

AnalyticsEvent::StableErrorCategory ViewerFileActions::analyticsErrorCategory(const ActionError& error) {
  using Category = AnalyticsEvent::StableErrorCategory;
  switch (error.code) {
    // A cancellation is recorded as an outcome of its own and so carries no error category.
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

void ViewerFileActions::handleActionFailure(const ActionError& error, const ActionRequest& request) {
  const bool cancelled = error.code == ActionErrorCode::cancelled;
  // A cancelled action leaves its progress toast until something replaces it.
  if (!cancelled) {
    std::string description = error.errorDescription();
    // An error without a description still needs a visible message to replace the pending toast.
    surroundings_.toasts.showError(description.empty() ? "Action failed." : std::move(description), error.recoveryLocation());
  }
  surroundings_.analytics.recordAction(actionAnalyticsCategory(request.kind),
                        cancelled ? AnalyticsEvent::Outcome::cancelled : AnalyticsEvent::Outcome::failed,
                        analyticsErrorCategory(error));
}

void ViewerFileActions::undoLastTrash() {
  if (!currentTrashHandle->has_value() || !surroundings_.actionService) {
    return;
  }
  if (surroundings_.isReadOnlyModeOn()) {
    surroundings_.toasts.showError(ActionError::of(ActionErrorCode::safeModeEnabled).errorDescription());
    surroundings_.analytics.recordAction(AnalyticsEvent::ActionCategory::restoreFromTrash, AnalyticsEvent::Outcome::failed,
                          AnalyticsEvent::StableErrorCategory::permissionDenied);
    // The handle is kept, so the undo can be tried again once read-only mode is off.
    return;
  }
  const ViewerTask task;
  inFlightTask_ = task;
  // Copied because another action may replace the published handle while the restore runs.
  const TrashHandle handle = **currentTrashHandle;
  surroundings_.actionService->restore(handle, surroundings_.mainQueue, [this, owner = surroundings_.lifetime(), handle, task](ActionService::Result result) {
    if (owner.expired() || task.isCancelled()) {
      return;
    }
    if (!result) {
      const ActionError& error = result.error();
      std::string description = error.errorDescription();
      // Unlike an action's, a cancelled undo says so: the item is still in the Trash.
      surroundings_.toasts.showError(description.empty() ? "Restore failed." : std::move(description));
      surroundings_.analytics.recordAction(AnalyticsEvent::ActionCategory::restoreFromTrash,
                                   error.code == ActionErrorCode::cancelled ? AnalyticsEvent::Outcome::cancelled
                                                                            : AnalyticsEvent::Outcome::failed,
                                   analyticsErrorCategory(error));
      // The handle also survives a failed or cancelled restore, which leaves the undo available.
      return;
    }
    // Captures by value because it may run after this callback has returned, and checks the owner
    // and task again because the window may close during the re-read.
    auto finish = [this, owner, handle, task] {
      if (owner.expired() || task.isCancelled()) {
        return;
      }
      // The restored item reaches the tree with the next flush.
      currentTrashHandle.set(std::nullopt);
      surroundings_.toasts.show(ToastContent::plain("Restored " + actionDisplayName(handle.originalPath) + "."));
      surroundings_.analytics.recordAction(AnalyticsEvent::ActionCategory::restoreFromTrash,
                                      AnalyticsEvent::Outcome::succeeded, AnalyticsEvent::StableErrorCategory::none);
    };
    // With an actor, success is reported only after the original path has been re-read; without
    // one there is nothing to wait for.
    if (surroundings_.volumeActor) {
      surroundings_.volumeActor->reconcileChange(handle.originalPath, surroundings_.mainQueue, std::move(finish));
    } else {
      finish();
    }
  });
}

}  // namespace quorrel
