/*
 * Maps the stored presentation mode to two things, whether the status item shows and which
 * activation policy the app has, and pushes them through the supplied callbacks. Both the
 * constructor and the mode notification go through applyStoredMode to apply, which remembers the
 * last policy so that the policy and icon are touched only when it changes. The icon background
 * has its own observer, which redraws the icon alone.
 */
#include "Quorrel/tray/PresentationModeController.h"

#include <string>
#include <utility>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/log/Logger.h"

namespace quorrel {

// The observers capture `this`. Their tokens are the last fields, so they are destroyed first,
// while `surfaces_` is still alive.
PresentationModeController::PresentationModeController(PresentationModeSurfaces surfaces, Executor& mainQueue,
                                                       bool underTestHarness, NotificationCenter& center)
    : surfaces_(std::move(surfaces)), underTestHarness_(underTestHarness) {
  applyStoredMode();
  // The controller outlives neither token: each observer ends with it.
  presentationModeObserver_ = center.addObserver(std::string(settings_notifications::presentationModeChanged),
                                                 mainQueue, [this](const auto&) { applyStoredMode(); });
  backgroundObserver_ = center.addObserver(std::string(settings_notifications::dockIconBackgroundChanged), mainQueue,
                                           [this](const auto&) { refreshDockIcon(); });
}

PresentationModeController::Application PresentationModeController::applicationOf(PresentationMode mode,
                                                                                  bool trayAvailable) {
  if (!trayAvailable) {
    return {.statusItemVisible = false, .policy = ActivationPolicy::regular};
  }
  return {.statusItemVisible = mode != PresentationMode::dockOnly,
          .policy = mode == PresentationMode::menuBarOnly ? ActivationPolicy::accessory : ActivationPolicy::regular};
}

void PresentationModeController::applyStoredMode() { apply(SettingsStore::presentationMode(*PreferenceSession::defaults())); }

void PresentationModeController::apply(PresentationMode mode) {
  const bool tray = trayAvailable();
  // The exchange comes last in the condition, so the flag is set only when the message is really
  // logged, and later mode changes do not repeat it.
  if (!tray && mode != PresentationMode::dockOnly && !std::exchange(loggedNoTray_, true)) {
    Logger("ca.norrick.Quorrel", "StatusItem")
        .info("no system tray: the status menu is not shown; its commands stay in the main menu and windows");
  }
  const Application wanted = applicationOf(mode, tray);
  // Runs before the early return below: leaving dockOnly for a mode that shows both changes the
  // item's visibility but not the policy.
  if (surfaces_.setStatusItemVisible) {
    surfaces_.setStatusItemVisible(wanted.statusItemVisible);
  }
  if (lastAppliedPolicy_ == wanted.policy) {
    return;
  }
  // Must be read before the next line overwrites it. On the first call no policy is recorded, so
  // this is false and start-up does not activate the app.
  const bool wasAccessory = lastAppliedPolicy_ == ActivationPolicy::accessory;
  lastAppliedPolicy_ = wanted.policy;
  if (wanted.policy == ActivationPolicy::regular) {
    refreshDockIcon();
  }
  // The policy is already recorded here, so lastAppliedPolicy() answers under the harness as well.
  if (underTestHarness_) {
    return;
  }
  if (surfaces_.setActivationPolicy) {
    surfaces_.setActivationPolicy(wanted.policy);
  }
  if (wanted.policy == ActivationPolicy::regular && wasAccessory && surfaces_.activateApplication) {
    surfaces_.activateApplication();
  }
}

void PresentationModeController::refreshDockIcon() {
  if (!underTestHarness_ && surfaces_.refreshAppIcon) {
    surfaces_.refreshAppIcon();
  }
}

bool PresentationModeController::trayAvailable() const {
  return !surfaces_.isTrayAvailable || surfaces_.isTrayAvailable();
}

}  // namespace quorrel
