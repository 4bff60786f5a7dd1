/*
 * Shows one toast at a time, removes it after its own delay, and copies the access-wait intervals
 * from their tracker into the model. Setting a toast goes through presentToast, which replaces the
 * dismissal timer.
 */
#include "Quorrel/viewermodel/ViewerViewModel.h"

namespace quorrel {

void ViewerViewModel::setActiveToast(std::optional<ToastContent> toast) {
  activeToast.set(std::move(toast));
  presentToast();
}

// The old timer goes first, even if no new one follows. A toast without a delay stays until it is
// replaced or dismissed.
void ViewerViewModel::presentToast() {
  if (toastDismissalTask) {
    toastDismissalTask->cancel();
    toastDismissalTask.reset();
  }
  const std::optional<std::chrono::seconds> delay = activeToast->has_value() ? (*activeToast)->autoDismissDelay()
                                                                             : std::nullopt;
  if (!delay) {
    return;
  }
  // The timer carries the toast's ID, so a late firing cannot remove a newer toast.
  toastDismissalTask = afterDelay(*delay, [id = (*activeToast)->id](ViewerViewModel& model) { model.dismissToast(id); });
}

void ViewerViewModel::dismissToast(const Uuid& id) {
  if (activeToast->has_value() && (*activeToast)->id == id) {
    setActiveToast(std::nullopt);
  }
}

void ViewerViewModel::observeAccessWaitTracker(const AccessWaitTracker& tracker) {
  accessWaitActiveToken.reset();
  accessWaitLastResolvedToken.reset();
  // The tokens belong to the model, so a handler never runs after the model is gone.
  accessWaitActiveToken = tracker.observeActive(
      [this](const std::optional<AccessWaitTracker::Interval>& interval) { accessWaitActive = interval; });
  accessWaitLastResolvedToken = tracker.observeLastResolved(
      [this](const std::optional<AccessWaitTracker::Interval>& interval) { accessWaitLastResolved = interval; });
}

}  // namespace quorrel
