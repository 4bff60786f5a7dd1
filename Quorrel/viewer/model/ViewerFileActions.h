#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/actions/ActionError.h"
#include "Quorrel/actions/ActionOutcome.h"
#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/actions/PendingConfirmation.h"
#include "Quorrel/actions/TrashHandle.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "core/index/tree/IndexNodeView.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class ActionService;
class CoordinatedVolumeActor;
class ScanIOBroker;
class ViewerAnalytics;
class ViewerToasts;

// A viewer's file actions. Every request goes through the gate (a saved scan acts on nothing,
// Read-Only Mode allows only reveals), and a move to the Trash or a deletion waits in
// `pendingConfirmation` for the user (a deletion twice). Results come back as toasts; a changed
// path is re-read through the volume actor and the window adopts the newer tree at once. Main
// queue only.
class ViewerFileActions {
 public:
  static constexpr std::string_view savedScanReadOnlyText = "Saved scans are read-only. Start a new scan to act on files.";
  static constexpr std::string_view actionUnavailableText = "This action is unavailable in the current window.";

  // What the actions read of their window and tell it; each must outlive the actions.
  struct Surroundings {
    Executor& mainQueue;
    Clock& clock;
    std::function<Timestamp()> currentDate;
    std::shared_ptr<ActionService> actionService;         // none for a saved scan
    std::shared_ptr<CoordinatedVolumeActor> volumeActor;  // none for a saved scan
    // The owner's lifetime: a reply that comes after it finds nothing to do.
    std::function<std::weak_ptr<const void>()> lifetime;
    std::function<bool()> isImportedSavedScan;
    std::function<bool()> isReadOnlyModeOn;
    std::function<std::optional<IndexNodeView>(std::string_view path)> node;  // in the tree shown
    // The actor re-read a changed path: the window adopts its newer tree and repairs the selection.
    std::function<void()> adoptReconciledTree;
    ViewerAnalytics& analytics;
    ViewerToasts& toasts;
  };

  ViewerFileActions(ObjectWillChange& willChange, Surroundings surroundings);
  ViewerFileActions(const ViewerFileActions&) = delete;
  ViewerFileActions& operator=(const ViewerFileActions&) = delete;

  void requestAction(ActionRequest request);
  // Acts only on the confirmation shown now: an answer to a replaced dialog does nothing.
  void confirmPendingAction(const PendingConfirmation& confirmation);
  void cancelPendingAction(const PendingConfirmation& confirmation);
  void undoLastTrash();
  // A destructive request completed before it is shown: the size the scan saw, where the caller
  // had none. (requestAction reads the target's identity first, off the main queue.)
  ActionRequest preflightAction(ActionRequest request) const;
  static std::string actionProgressTitle(const ActionRequest& request);
  // The sentence that follows a move or deletion's message: what the volume showed afterwards.
  static std::string capacityObservationSentence(const ReclaimEstimate& afterMutation);
  static AnalyticsEvent::StableErrorCategory analyticsErrorCategory(const ActionError& error);

  // The newest action, undo or targeted rescan; a newer one replaces it without cancelling it, and
  // only stop() cancels it, which drops its result.
  void trackInFlightTask(ViewerTask task) { inFlightTask_ = std::move(task); }
  void stop();
  const std::shared_ptr<ActionService>& actionService() const { return surroundings_.actionService; }

  SetterPublished<std::optional<PendingConfirmation>, ViewerFileActions> pendingConfirmation;
  SetterPublished<std::optional<TrashHandle>, ViewerFileActions> currentTrashHandle;  // what Undo restores

 private:
  void refuseInReadOnlyMode(const ActionRequest& request);
  // The first stage of a completed destructive request. Its target's identity was read on a
  // deadline broker, off the main queue; a request made meanwhile wins.
  void presentConfirmation(ActionRequest request);
  void performAction(const ActionRequest& request);
  void handleActionOutcome(const ActionOutcome& outcome, const ActionRequest& request);
  void handleActionFailure(const ActionError& error, const ActionRequest& request);
  // Re-reads `path` through the actor, then has the window adopt the newer tree.
  void reconcileAfterAction(const std::string& path, ViewerTask task);

  const Surroundings surroundings_;
  std::optional<ViewerTask> inFlightTask_;
  std::shared_ptr<ScanIOBroker> actionPreflightBroker_;  // made at the first destructive request
  std::uint64_t actionRequestGeneration_ = 0;
};

}  // namespace quorrel
