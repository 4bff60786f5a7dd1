#include "Quorrel/viewermodel/ViewerViewModel.h"

namespace quorrel {

void ViewerViewModel::showToast(ToastContent toast) {
  activeToast = std::move(toast);
  scheduleToastDismissal();
}

void ViewerViewModel::scheduleToastDismissal() {
  if (toastDismissalTask) {
    toastDismissalTask->cancel();
    toastDismissalTask.reset();
  }
  const std::optional<std::chrono::seconds> delay = activeToast->has_value() ? (*activeToast)->autoDismissDelay()
                                                                             : std::nullopt;
  if (!delay) {
    return;
  }
  toastDismissalTask = afterDelay(*delay, [id = (*activeToast)->id](ViewerViewModel& model) {
    if (model.activeToast->has_value() && (*model.activeToast)->id == id) {
      model.toastDismissalTask.reset();
      model.activeToast = std::nullopt;
    }
  });
}

void ViewerViewModel::dismissToast() {
  if (toastDismissalTask) {
    toastDismissalTask->cancel();
    toastDismissalTask.reset();
  }
  activeToast = std::nullopt;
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
