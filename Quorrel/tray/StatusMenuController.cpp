/*
 * Turns the coordinator's state and the stored settings into the tray menu, and turns chosen items
 * back into commands. Content changes pass through refreshMenuContent, which rebuilds a closed
 * menu at once and merely marks an open one stale; menuDidClose settles the mark later. Chosen
 * items arrive in perform, which hands their payload to the commands object, to a notification or
 * to a private helper that checks or asks first. Callbacks that may run later hold the controller
 * weakly, so they do nothing once it is gone. The shared state is menu_, the cached featureGuide_
 * and the three flags of one menu opening.
 */
#include "Quorrel/tray/StatusMenuController.h"

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

// Gives null when the variant holds another type, so perform can probe for each payload type and
// skip an action whose payload does not fit.
template <typename T>
const T* objectAs(const MenuRepresentedObject& object) {
  return std::get_if<T>(&object);
}

}  // namespace

// Construction takes two stages because weak_from_this is empty until a shared_ptr owns the
// object: observers registered from the constructor would hold a dead reference. The closing
// sourceChanged gives the tray its first tool tip and menu.
std::shared_ptr<StatusMenuController> StatusMenuController::make(Dependencies dependencies) {
  std::shared_ptr<StatusMenuController> controller(new StatusMenuController(std::move(dependencies)));
  controller->observeSettings();
  controller->sourceChanged();
  return controller;
}

// The second initializer reads the member, not the parameter, which has been moved from by then.
// This relies on dependencies_ being declared before featureGuide_.
StatusMenuController::StatusMenuController(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      featureGuide_(dependencies_.featureGuidePresentation ? dependencies_.featureGuidePresentation()
                                                           : StatusMenuSettings{}.featureGuide) {}

void StatusMenuController::observeSettings() {
  const std::weak_ptr<StatusMenuController> weakSelf = weak_from_this();
  // Each registration keeps its token in observers_ and captures a copy of weakSelf, so an
  // observer does not keep the controller alive.
  const auto observe = [&](std::string_view name, std::function<void(StatusMenuController&)> reaction) {
    observers_.push_back(dependencies_.center.addObserver(
        std::string(name), dependencies_.mainQueue, [weakSelf, reaction = std::move(reaction)](const Notification&) {
          if (const auto self = weakSelf.lock()) {
            reaction(*self);
          }
        }));
  };
  // The rate items get their new marks in place, even while the menu is open, since that swaps no
  // items. The content refresh then follows the usual rule.
  const auto refreshRates = [](StatusMenuController& self) {
    self.refreshRefreshRateState();
    self.refreshMenuContent();
  };
  const auto refreshFeatureGuide = [](StatusMenuController& self) {
    // Without a provider the entry set in the constructor stays, and only the menu is refreshed.
    if (self.dependencies_.featureGuidePresentation) {
      self.featureGuide_ = self.dependencies_.featureGuidePresentation();
    }
    self.refreshMenuContent();
  };
  observe(settings::uiRefreshRate.notification, refreshRates);
  observe(settings_notifications::watchVisualizationCadenceChanged, refreshRates);
  observe(settings_notifications::debugSettingsChanged, [](auto& self) { self.refreshMenuContent(); });
  observe(settings_notifications::safeModeChanged, [](auto& self) { self.refreshMenuContent(); });
  observe(settings_notifications::featureGuideSettingsChanged, refreshFeatureGuide);
  observe(FeatureGuideProgressStore::didChangeNotification, refreshFeatureGuide);
  observe(settings_notifications::openMemoryTimelineRequested,
          [](auto& self) { self.dependencies_.commands.showMemoryTimelineWindow(); });
  if (dependencies_.updateSnapshot) {
    updateSnapshotObserver_ = dependencies_.updateSnapshot->subscribe([weakSelf](const SoftwareUpdateSnapshot&) {
      if (const auto self = weakSelf.lock()) {
        self->refreshMenuContent();
      }
    });
  }
}

void StatusMenuController::menuWillOpen() {
  // Set before the rebuild and the status request, so a refresh arriving from here on marks the
  // menu stale instead of replacing items on show. The direct rebuild call bypasses that rule for
  // this one moment.
  isMenuOpen_ = true;
  statusMenuSentAction_ = false;
  needsContentRefresh_ = false;
  rebuild();
  // The menu opens with the statuses known now; the answer, if it comes while the menu is open,
  // shows up in the rebuild after closing.
  dependencies_.commands.refreshHandleStatuses([weakSelf = weak_from_this()] {
    if (const auto self = weakSelf.lock()) {
      self->refreshMenuContent();
    }
  });
}

void StatusMenuController::menuDidClose() {
  // The chosen item's action may still be on its way: the menu's items stay until it has run.
  later([](StatusMenuController& self) {
    self.isMenuOpen_ = false;
    // Reads and clears the mark in one step. Three changes during one opening set the same flag,
    // so they cost one rebuild here, not three.
    if (std::exchange(self.needsContentRefresh_, false)) {
      self.rebuild();
    }
    if (self.onStatusMenuInteractionEnded) {
      self.onStatusMenuInteractionEnded(self.statusMenuSentAction_);
    }
  });
}

void StatusMenuController::sourceChanged() {
  dependencies_.port.setToolTip(statusItemScanSummary(scanActivities(dependencies_.source.handles())).text);
  refreshMenuContent();
}

void StatusMenuController::refreshMenuContent() {
  if (isMenuOpen_) {
    needsContentRefresh_ = true;
    return;
  }
  needsContentRefresh_ = false;
  rebuild();
}

// Settings are read afresh each time, while the guide entry comes from the cache. The model is
// stored in menu_ before the port receives it, so the port may refer to items that last until the
// next rebuild.
void StatusMenuController::rebuild() {
  menu_ = buildStatusMenu(dependencies_.source, StatusMenuSettings::read(dependencies_.defaults, featureGuide_));
  dependencies_.port.replaceMenuItems(menu_);
}

void StatusMenuController::refreshRefreshRateState() {
  refreshRefreshRateMenuState(menu_, RefreshRateMenuSettings::read(dependencies_.defaults));
  dependencies_.port.applyItemStates(menu_);
}

void StatusMenuController::requestUpdateCheck() {
  dependencies_.commands.checkForUpdates();
  refreshMenuContent();
}

void StatusMenuController::perform(StatusMenuAction action, const MenuRepresentedObject& object) {
  // Set before the payload is looked at, so a choice counts as an action even when the switch
  // below ends up doing nothing.
  statusMenuSentAction_ = true;
  auto& commands = dependencies_.commands;
  const auto* volume = objectAs<VolumeInfo>(object);
  const auto* root = objectAs<MenuRootPath>(object);
  const auto* grant = objectAs<AuthorizedRoot>(object);
  const auto* grantID = objectAs<AuthorizedRoot::ID>(object);
  // Passed to commands that report completion through a callback, so that the menu follows their
  // result and not the state at the moment of the click.
  const auto refreshAfterwards = [weakSelf = weak_from_this()] {
    if (const auto self = weakSelf.lock()) {
      self->refreshMenuContent();
    }
  };
  switch (action) {
    case StatusMenuAction::none: return;
    case StatusMenuAction::chooseScanLocation:
      dependencies_.center.post(std::string(chooseScanLocationNotification));
      return;
    case StatusMenuAction::openSavedScan:
      dependencies_.center.post(std::string(openSavedScanNotification));
      return;
    case StatusMenuAction::reopenOnboarding:
      dependencies_.center.post(std::string(reopenOnboardingNotification));
      return;
    case StatusMenuAction::openViewer:
      if (volume) commands.openViewer(*volume);
      return;
    case StatusMenuAction::showViewer:
      if (root) commands.focusViewer(root->path);
      return;
    case StatusMenuAction::startWatching:
      if (volume) startWatchingVolume(*volume);
      return;
    case StatusMenuAction::stopWatching:
      if (volume) commands.stopWatching(*volume);
      return;
    case StatusMenuAction::abortScan:
      if (root) commands.abortScan(root->path, refreshAfterwards);
      return;
    case StatusMenuAction::forgetScan:
      if (root) confirmForgetScan(root->path);
      return;
    case StatusMenuAction::authorizeRoot:
      commands.authorizeNewRoot(refreshAfterwards);
      return;
    case StatusMenuAction::openAuthorizedRoot:
    case StatusMenuAction::watchAuthorizedRoot:
      // One command serves both items; the flag is true for watchAuthorizedRoot and false for
      // openAuthorizedRoot.
      if (grant) commands.openAuthorizedRoot(*grant, action == StatusMenuAction::watchAuthorizedRoot);
      return;
    case StatusMenuAction::stopAuthorizedRoot:
      if (grant) commands.stopWatching(placeholderVolumeInfo(*grant));
      return;
    case StatusMenuAction::forgetAuthorizedRoot:
      if (grant) forgetAuthorization(grant->id);
      return;
    case StatusMenuAction::forgetAuthorizationStatus:
      if (grantID) forgetAuthorization(*grantID);
      return;
    case StatusMenuAction::reauthorizeRoot:
      if (grantID) commands.reauthorizeRoot(*grantID, refreshAfterwards);
      return;
    case StatusMenuAction::toggleSafeMode: toggleSafeMode(); return;
    case StatusMenuAction::openMemoryTimeline: commands.showMemoryTimelineWindow(); return;
    case StatusMenuAction::openAbout: commands.openSettings(SettingsSection::about); return;
    case StatusMenuAction::openSettings: commands.openSettings(std::nullopt); return;
    case StatusMenuAction::sendFeedback: commands.showFeedbackComposer(); return;
    case StatusMenuAction::checkForUpdates: requestUpdateCheck(); return;
    case StatusMenuAction::quit: commands.quit(); return;
    case StatusMenuAction::savePerformanceReport: commands.savePerformanceReport(); return;
    case StatusMenuAction::setRefreshRate: chooseRefreshRate(object); return;
    case StatusMenuAction::toggleAdaptiveCadence:
      toggleAdaptiveCadence(dependencies_.defaults, dependencies_.center);
      return;
  }
}

// Volumes without live updates are ignored. A root of any other kind than a whole volume starts at
// once; a whole volume needs a yes first. The volume is captured by value because the answer may
// come after the caller's reference has ended.
void StatusMenuController::startWatchingVolume(const VolumeInfo& volume) {
  if (!volume.supportsLiveUpdates()) {
    return;
  }
  if (volume.rootKind != ScanRootKind::volume) {
    dependencies_.commands.startWatching(volume);
    return;
  }
  dependencies_.commands.confirmWholeVolumeWatch([weakSelf = weak_from_this(), volume](bool confirmed) {
    if (const auto self = weakSelf.lock(); self && confirmed) {
      self->dependencies_.commands.startWatching(volume);
    }
  });
}

void StatusMenuController::confirmForgetScan(const std::string& rootURL) {
  // Asked again at the moment of choice, since the item may have been built from an older state.
  if (!dependencies_.source.canForgetScan(rootURL)) {
    return;
  }
  const auto& handles = dependencies_.source.handles();
  const auto handle = handles.find(rootURL);
  // A root without a handle counts as not watched, which selects the wording of the question.
  const bool watching = handle != handles.end() && handle->second.status == VolumeActorHandleStatus::watching;
  dependencies_.commands.confirmForgetScan(
      forgetScanMessage(rootURL, watching), [weakSelf = weak_from_this(), rootURL](bool confirmed) {
        if (const auto self = weakSelf.lock(); self && confirmed) {
          self->dependencies_.commands.forgetScan(rootURL);
        }
      });
}

void StatusMenuController::forgetAuthorization(const AuthorizedRoot::ID& id) {
  dependencies_.commands.forgetAuthorization(id);
  refreshMenuContent();
}

void StatusMenuController::toggleSafeMode() {
  const auto& setting = settings::safeModeEnabled;
  // A missing value counts as off, so the first toggle stores true. The value is stored before the
  // notification goes out, so observers read the new one.
  const bool enabled = !dependencies_.defaults.boolValue(setting.key).value_or(false);
  dependencies_.defaults.set(setting.key, enabled);
  dependencies_.center.post(std::string(setting.notification));
}

void StatusMenuController::later(std::function<void(StatusMenuController&)> work) {
  dependencies_.mainQueue.post([weakSelf = weak_from_this(), work = std::move(work)] {
    if (const auto self = weakSelf.lock()) {
      work(*self);
    }
  });
}

}  // namespace quorrel
