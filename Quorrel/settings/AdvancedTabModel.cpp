/*
 * Holds the state behind the advanced settings: two feature guide preferences, the opened
 * destination and two confirmation sheets. Methods bring members and store up to date before they
 * emit `changed`, so listeners read a finished state. Clearing saved data ends in a callback,
 * which may come after the model is gone.
 */
#include "Quorrel/settings/AdvancedTabModel.h"

#include <utility>

#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

AdvancedTabModel::AdvancedTabModel(AdvancedTabServices services) : services_(std::move(services)) {
  readFeatureGuidePreferences();
}

void AdvancedTabModel::readFeatureGuidePreferences() {
  // The stored key has the opposite sense: hide = true reads as false here, and
  // setAlwaysShowFeatureGuide() negates it again on writing.
  alwaysShowFeatureGuide_ = !SettingsStore::read(*services_.defaults, settings::featureGuideHideUntilNewFeatures);
  suppressAutomaticPrompts_ = SettingsStore::read(*services_.defaults, settings::featureGuideSuppressAutomaticPrompts);
}

void AdvancedTabModel::setAlwaysShowFeatureGuide(bool on) {
  // Setting the present value neither writes nor emits, so a switch that echoes its state back
  // causes no loop.
  if (on == alwaysShowFeatureGuide_) {
    return;
  }
  alwaysShowFeatureGuide_ = on;
  SettingsStore::write(*services_.defaults, settings::featureGuideHideUntilNewFeatures, !on);
  changed.emit();
}

void AdvancedTabModel::forgetNeverForPrompts() {
  if (!suppressAutomaticPrompts_) {
    return;
  }
  SettingsStore::write(*services_.defaults, settings::featureGuideSuppressAutomaticPrompts, false);
  suppressAutomaticPrompts_ = false;
  changed.emit();
}

void AdvancedTabModel::open(AdvancedSettingsDestination destination) {
  destination_ = destination;
  // Closes both sheets, and the request methods ignore calls while a destination is open, so the
  // two are never shown together.
  showsRestoreSheet_ = showsClearSheet_ = false;
  changed.emit();
}

void AdvancedTabModel::back() {
  destination_.reset();
  changed.emit();
}

void AdvancedTabModel::requestRestoreDefaults() {
  if (!destination_) {
    showsRestoreSheet_ = true;
    changed.emit();
  }
}

void AdvancedTabModel::requestClearSavedData() {
  if (!destination_) {
    showsClearSheet_ = true;
    clearError_.reset();
    changed.emit();
  }
}

void AdvancedTabModel::dismissSheet() {
  showsRestoreSheet_ = showsClearSheet_ = false;
  clearError_.reset();
  changed.emit();
}

void AdvancedTabModel::restoreDefaults() {
  SettingsStore::restoreDefaults(*services_.defaults);
  if (SoftwareUpdateSurface* updates = services_.softwareUpdates.get()) {
    // Runs after the store was restored, so that the channel is reloaded from the restored values.
    updates->setAutomaticallyChecksForUpdates(true);
    updates->reloadChannelFromDefaults();
  }
  // Kept because the next call overwrites the member.
  const bool wasShowingFeatureGuide = alwaysShowFeatureGuide_;
  readFeatureGuidePreferences();
  // The switch goes off as after a user's change, so the key is written back with its default.
  if (wasShowingFeatureGuide && !alwaysShowFeatureGuide_) {
    SettingsStore::write(*services_.defaults, settings::featureGuideHideUntilNewFeatures, true);
  }
  showsRestoreSheet_ = false;
  changed.emit();
}

void AdvancedTabModel::clearSavedData() {
  if (clearing_) {
    return;
  }
  clearing_ = true;
  clearError_.reset();
  changed.emit();
  services_.clearSavedData([this, alive = std::weak_ptr(alive_)](std::expected<void, FileError> cleared) {
    // Tested before any member is touched, as `this` may no longer exist.
    if (alive.expired()) {
      return;
    }
    clearing_ = false;
    if (!cleared) {
      // The sheet stays open with the message, and with clearing_ already false the user can try
      // again.
      clearError_ = clearFailureText;
      changed.emit();
      return;
    }
    showsClearSheet_ = false;
    changed.emit();
    // The posted step holds its own copy of quit, so it does not need the model to be alive when
    // it runs.
    services_.mainQueue->post([quit = services_.quit] { quit(); });
  });
}

}  // namespace quorrel
