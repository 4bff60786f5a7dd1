/*
 * Makes the memory timeline window and its view model on the first show and reuses both until
 * closeMemoryTimelineWindow drops them; if no window can be made, nothing is stored and the next
 * show tries again.
 */
#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

void AppCoordinator::showMemoryTimelineWindow() {
  if (!memoryTimelineWindow_) {
    if (!services_.makeMemoryTimelineWindow) {
      return;
    }
    auto viewModel = std::make_shared<MemoryTimelineWindowViewModel>(memoryTimelineController_);
    auto window = services_.makeMemoryTimelineWindow(viewModel);
    if (!window) {
      return;
    }
    memoryTimelineWindow_ = MemoryTimelineWindow{std::move(viewModel), std::move(window)};
  }
  // A close stopped the observation; every show starts it again before the window appears.
  memoryTimelineWindow_->viewModel->startObservingController();
  if (!services_.underTestHarness) {
    memoryTimelineWindow_->window->bringToFront();
  }
}

void AppCoordinator::closeMemoryTimelineWindow() {
  if (!memoryTimelineWindow_) {
    return;
  }
  // The member is emptied before the window closes, so code that runs during the close finds no
  // window.
  const MemoryTimelineWindow closing = *std::exchange(memoryTimelineWindow_, std::nullopt);
  closing.window->closeWindow();
}

}  // namespace quorrel
