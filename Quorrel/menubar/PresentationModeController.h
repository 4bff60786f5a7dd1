#pragma once

#include <functional>

#include "Quorrel/preferences/PresentationMode.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// What the presentation mode steers: the tray's status item, and the app's icon (redrawn on the
// background the settings choose).
struct PresentationModeSurfaces {
  std::function<void(bool visible)> setStatusItemVisible;
  std::function<void()> refreshAppIcon;
};

// Keeps the status item and the app icon in step with the "presentationMode" and icon-background
// settings: applies them once when made, and again on the main queue after each change. Under the
// test harness the app icon is left alone, as the harness's own is.
class PresentationModeController {
 public:
  PresentationModeController(PresentationModeSurfaces surfaces, Executor& mainQueue, bool leavesAppIconAlone,
                             NotificationCenter& center = NotificationCenter::defaultCenter());

  // The status menu is offered except in the taskbar-only mode.
  static bool showsStatusItem(PresentationMode mode) { return mode != PresentationMode::dockOnly; }

 private:
  void applyPresentationMode();
  void applyAppIcon();

  PresentationModeSurfaces surfaces_;
  bool leavesAppIconAlone_;
  NotificationObserverToken presentationModeObserver_;
  NotificationObserverToken backgroundObserver_;
};

}  // namespace quorrel
