#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "Quorrel/viewer/window/ToastContent.h"
#include "platform/dispatch/Clock.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The one toast of a viewer window. Every change goes through show(), which replaces the toast
// shown at once and restarts the dismissal wait: when it ends, the toast goes only if it is still
// the one shown, so a replaced toast's wait never clears its successor. Toasts that wait for the
// user or for work have no wait. Main queue only.
class ViewerToasts {
 public:
  // Runs `step` on the main queue after `wait`, while the owner lives.
  using Schedule = std::function<ViewerTask(Clock::Duration wait, std::function<void(ViewerToasts&)> step)>;
  // What a toast's recovery buttons use; none does nothing.
  using PathAction = std::function<void(const std::string& path)>;

  ViewerToasts(ObjectWillChange& willChange, Schedule schedule, PathAction revealInFileManager,
               PathAction copyToClipboard);
  ViewerToasts(const ViewerToasts&) = delete;
  ViewerToasts& operator=(const ViewerToasts&) = delete;

  void show(std::optional<ToastContent> toast);
  void showError(std::string message, std::optional<std::string> recoveryLocation = std::nullopt);
  // Clears the toast `id` if it is still the one shown.
  void dismiss(const Uuid& id);
  // The shown toast's recovery folder, revealed or copied; nothing without one.
  void revealLocation() const;
  void copyLocation() const;

  SetterPublished<std::optional<ToastContent>, ViewerToasts> activeToast;

 private:
  const Schedule schedule_;
  const PathAction revealInFileManager_;
  const PathAction copyToClipboard_;
  std::optional<ViewerTask> dismissalTask_;  // the wait of the toast shown, if it has one
};

}  // namespace quorrel
