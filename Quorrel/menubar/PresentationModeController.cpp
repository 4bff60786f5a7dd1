/*
 * Pushes the stored presentation mode out to two callbacks, one for the status item and one for
 * the app icon. Notifications carry no value here: each handler ignores its argument, and the mode
 * is read afresh from the preferences. A mode change refreshes both surfaces, a background change
 * the icon alone.
 */
#include "Quorrel/menubar/PresentationModeController.h"

#include <string>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

PresentationModeController::PresentationModeController(PresentationModeSurfaces surfaces, Executor& mainQueue,
                                                       bool leavesAppIconAlone, NotificationCenter& center)
    : surfaces_(std::move(surfaces)), leavesAppIconAlone_(leavesAppIconAlone) {
  presentationModeObserver_ =
      center.addObserver(std::string(settings_notifications::presentationModeChanged), mainQueue, [this](const auto&) {
        applyPresentationMode();
        applyAppIcon();
      });
  backgroundObserver_ = center.addObserver(std::string(settings_notifications::dockIconBackgroundChanged), mainQueue,
                                           [this](const auto&) { applyAppIcon(); });
  applyPresentationMode();
  applyAppIcon();
}

void PresentationModeController::applyPresentationMode() {
  const PresentationMode mode = SettingsStore::presentationMode(*PreferenceSession::defaults());
  // Either callback may be empty, in which case its surface is skipped.
  if (surfaces_.setStatusItemVisible) {
    surfaces_.setStatusItemVisible(showsStatusItem(mode));
  }
}

// leavesAppIconAlone_ wins over a callback that is set.
void PresentationModeController::applyAppIcon() {
  if (!leavesAppIconAlone_ && surfaces_.refreshAppIcon) {
    surfaces_.refreshAppIcon();
  }
}

}  // namespace quorrel
