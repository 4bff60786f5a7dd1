/*
 * Shows, replaces and dismisses a window's single toast, and hands its recovery location to the
 * file manager or clipboard action. Dismissal is itself a show() of nothing, so the timer is
 * handled in one place.
 */
#include "Quorrel/viewer/model/ViewerToasts.h"

#include <utility>

namespace quorrel {

ViewerToasts::ViewerToasts(ObjectWillChange& willChange, Schedule schedule, PathAction revealInFileManager,
                           PathAction copyToClipboard)
    : activeToast(willChange, std::nullopt),
      schedule_(std::move(schedule)),
      revealInFileManager_(std::move(revealInFileManager)),
      copyToClipboard_(std::move(copyToClipboard)) {}

void ViewerToasts::show(std::optional<ToastContent> toast) {
  activeToast.set(std::move(toast));
  if (dismissalTask_) {
    dismissalTask_->cancel();
    dismissalTask_.reset();
  }
  const std::optional<std::chrono::seconds> delay =
      activeToast->has_value() ? (*activeToast)->autoDismissDelay() : std::nullopt;
  if (delay) {
    // The step carries the toast's id by value and compares it on arrival, which covers a wait
    // that ended too late to be cancelled. A toast without a delay stays until it is replaced or
    // dismissed.
    dismissalTask_ = schedule_(*delay, [id = (*activeToast)->id](ViewerToasts& toasts) { toasts.dismiss(id); });
  }
}

void ViewerToasts::showError(std::string message, std::optional<std::string> recoveryLocation) {
  ToastContent toast = ToastContent::plain(std::move(message));
  toast.isError = true;
  toast.recoveryLocation = std::move(recoveryLocation);
  show(std::move(toast));
}

// Going through show() also cancels the wait when the user dismisses early.
void ViewerToasts::dismiss(const Uuid& id) {
  if (activeToast->has_value() && (*activeToast)->id == id) {
    show(std::nullopt);
  }
}

void ViewerToasts::revealLocation() const {
  if (activeToast->has_value() && (*activeToast)->recoveryLocation && revealInFileManager_) {
    revealInFileManager_(*(*activeToast)->recoveryLocation);
  }
}

void ViewerToasts::copyLocation() const {
  if (activeToast->has_value() && (*activeToast)->recoveryLocation && copyToClipboard_) {
    copyToClipboard_(*(*activeToast)->recoveryLocation);
  }
}

}  // namespace quorrel
