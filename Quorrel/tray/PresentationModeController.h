#pragma once

#include <functional>
#include <optional>

#include "Quorrel/preferences/PresentationMode.h"
#include "platform/desktop/ActivationPolicy.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// What the presentation mode steers on the running app. A missing function does nothing; a
// missing tray test means a tray exists.
struct PresentationModeSurfaces {
  std::function<void(bool visible)> setStatusItemVisible;
  // Redraws the app icon on the background the settings choose.
  std::function<void()> refreshAppIcon;
  std::function<void(ActivationPolicy)> setActivationPolicy;
  // Brings the app's front window forward.
  std::function<void()> activateApplication;
  std::function<bool()> isTrayAvailable;
};

// Keeps the status item, the app's activation policy and its icon in step with the
// "presentationMode" and icon-background settings: applies them once when made, and again on the
// main queue after each change. Under the test harness only the status item follows; the icon and
// the policy are the harness's. Where no tray exists the tray-only mode acts as both, so the app
// never runs without anything on screen.
class PresentationModeController {
 public:
  struct Application {
    bool statusItemVisible;
    ActivationPolicy policy;
    friend bool operator==(const Application&, const Application&) = default;
  };

  PresentationModeController(PresentationModeSurfaces surfaces, Executor& mainQueue, bool underTestHarness,
                             NotificationCenter& center = NotificationCenter::defaultCenter());
  PresentationModeController(const PresentationModeController&) = delete;
  PresentationModeController& operator=(const PresentationModeController&) = delete;

  // What `mode` asks of the app, given whether the desktop has a tray.
  static Application applicationOf(PresentationMode mode, bool trayAvailable);

  void applyStoredMode();
  void apply(PresentationMode mode);
  void refreshDockIcon();

  std::optional<ActivationPolicy> lastAppliedPolicy() const { return lastAppliedPolicy_; }

 private:
  bool trayAvailable() const;

  PresentationModeSurfaces surfaces_;
  bool underTestHarness_;
  std::optional<ActivationPolicy> lastAppliedPolicy_;
  bool loggedNoTray_ = false;
  NotificationObserverToken presentationModeObserver_;
  NotificationObserverToken backgroundObserver_;
};

}  // namespace quorrel
