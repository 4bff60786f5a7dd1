/*
 * Checks the stored "warning shown" flag, the screen's notch geometry and the item's frame, and
 * posts one notification when the item falls in the notch gap. The flag in the defaults is the
 * only state that lasts between runs.
 */
#include "Quorrel/tray/NotchDetector.h"

#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

NotchDetector::NotchDetector(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<Notifier> notifier)
    : defaults_(std::move(defaults)), notifier_(std::move(notifier)) {}

void NotchDetector::warnIfStatusItemObscured(
    const std::expected<ScreenNotchGeometry, ScreenNotchUnavailable>& mainScreen,
    const std::optional<ScreenSpan>& statusItemFrame) {
  // The order matters: `mainScreen` is dereferenced only after its own test has passed.
  if (SettingsStore::read(*defaults_, settings::notchWarningShown) || !mainScreen ||
      !(mainScreen->topSafeAreaInset > 0) || !isObscured(*mainScreen, statusItemFrame)) {
    return;
  }
  notifier_->post(std::string(title), std::string(body));
  // Set once the post was asked for, shown or not: the warning is never tried again.
  SettingsStore::write(*defaults_, settings::notchWarningShown, true);
}

bool NotchDetector::isObscured(const ScreenNotchGeometry& screen, const std::optional<ScreenSpan>& frame) {
  if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea || !frame) {
    return false;
  }
  const double gapStart = screen.auxiliaryTopLeftArea->maxX;
  const double gapEnd = screen.auxiliaryTopRightArea->minX;
  // Strict comparisons: with a gap of 700 to 900, a frame of 650 to 700 is clear and 650 to 701 is
  // obscured.
  return gapStart < gapEnd && gapStart < frame->maxX && frame->minX < gapEnd;
}

}  // namespace quorrel
