/*
 * Answers the menu's questions and runs its commands by handing them to the shared coordinator, or
 * to the app's hooks for dialogs, windows and quitting. It keeps no scan state of its own: a read
 * asks the coordinator afresh, so the menu shows what holds at that moment. Commands that finish
 * later take a callback, run once the coordinator reports back, and confirmations are answered
 * through a callback as well.
 */
#include "Quorrel/tray/CoordinatorStatusMenu.h"

namespace quorrel {

namespace {
// Passed along when the menu opens a viewer or starts a watch, marking the menu as the place the
// request came from.
constexpr auto kMenuSource = AnalyticsEvent::ScanSource::menu;
}  // namespace

CoordinatorStatusMenu::CoordinatorStatusMenu(std::shared_ptr<AppCoordinator> coordinator, AppHooks hooks)
    : coordinator_(std::move(coordinator)), hooks_(std::move(hooks)) {}

// The menu tells only the store build apart.
DistributionMode CoordinatorStatusMenu::distributionMode() const {
  return coordinator_->requiresAuthorizedRoots() ? DistributionMode::appStore : DistributionMode::direct;
}
std::optional<std::string> CoordinatorStatusMenu::authorizationErrorMessage() const {
  return coordinator_->authorizationErrorMessage();
}
std::vector<AuthorizedRoot> CoordinatorStatusMenu::authorizedRoots() const { return coordinator_->grants().roots(); }
std::vector<AuthorizedRootAuthorizationStatus> CoordinatorStatusMenu::authorizationStatuses() const {
  return coordinator_->grants().statuses();
}
std::vector<VolumeInfo> CoordinatorStatusMenu::availableVolumes() const { return coordinator_->availableVolumes(); }
std::vector<VolumeInfo> CoordinatorStatusMenu::scanSourceVolumes() const { return coordinator_->scanSourceVolumes(); }
const std::map<std::string, VolumeActorHandle>& CoordinatorStatusMenu::handles() const { return coordinator_->handles(); }
std::vector<OpenViewerDescriptor> CoordinatorStatusMenu::openViewers() const { return coordinator_->viewerWindows().openViewers(); }
bool CoordinatorStatusMenu::canForgetScan(const std::string& rootURL) const {
  return coordinator_->canForgetScan(rootURL);
}
std::optional<MenuBarTargetScanState> CoordinatorStatusMenu::menuBarTargetScanState(const std::string& rootURL) const {
  return coordinator_->menuBarTargetScanState(rootURL);
}
std::optional<PrimaryVisualizationCompleteness> CoordinatorStatusMenu::viewerCompleteness(
    const std::string& rootURL) const {
  return coordinator_->viewerPrimaryCompleteness(rootURL);
}
SoftwareUpdateSnapshot CoordinatorStatusMenu::softwareUpdateSnapshot() const {
  // Returns a copy, so what the menu holds stays the same if the coordinator's snapshot changes
  // later.
  return *coordinator_->softwareUpdates().snapshot;
}

void CoordinatorStatusMenu::openViewer(const VolumeInfo& volume) { coordinator_->openViewer(volume, kMenuSource); }
void CoordinatorStatusMenu::focusViewer(const std::string& rootURL) { coordinator_->focusViewer(rootURL); }
void CoordinatorStatusMenu::startWatching(const VolumeInfo& volume) { coordinator_->startWatching(volume, kMenuSource); }
void CoordinatorStatusMenu::stopWatching(const VolumeInfo& volume) { coordinator_->stopWatching(volume); }
void CoordinatorStatusMenu::abortScan(const std::string& rootURL, Task done) {
  // The coordinator calls back with a result the menu has no use for; the wrapper drops it and
  // runs done. mutable keeps the captured done non-const for that call.
  coordinator_->abortScan(rootURL, [done = std::move(done)](auto) mutable { done(); });
}
void CoordinatorStatusMenu::forgetScan(const std::string& rootURL) { coordinator_->forgetScan(rootURL); }
void CoordinatorStatusMenu::authorizeNewRoot(Task done) {
  // Drops the outcome as abortScan does: done says that the request has come back, not whether a
  // root was granted.
  coordinator_->authorizeNewRoot(std::nullopt, [done = std::move(done)](auto) mutable { done(); });
}
void CoordinatorStatusMenu::openAuthorizedRoot(const AuthorizedRoot& root, bool startWatch) {
  // The flag becomes an intent: true starts a watch, false opens a viewer.
  coordinator_->openAuthorizedRoot(root, startWatch ? AuthorizedRootResolutionIntent::startWatch
                                                    : AuthorizedRootResolutionIntent::openViewer);
}
void CoordinatorStatusMenu::reauthorizeRoot(const AuthorizedRoot::ID& id, Task done) {
  coordinator_->reauthorizeRoot(id, std::nullopt, [done = std::move(done)](auto) mutable { done(); });
}
void CoordinatorStatusMenu::forgetAuthorization(const AuthorizedRoot::ID& id) { coordinator_->forgetAuthorizedRoot(id); }
// There is no result to drop here, so done goes to the coordinator unwrapped.
void CoordinatorStatusMenu::refreshHandleStatuses(Task done) { coordinator_->refreshHandleStatuses(std::move(done)); }
void CoordinatorStatusMenu::showMemoryTimelineWindow() { coordinator_->memoryTimeline().showMemoryTimelineWindow(); }
void CoordinatorStatusMenu::checkForUpdates() { coordinator_->softwareUpdates().checkForUpdates(); }

void CoordinatorStatusMenu::confirmWholeVolumeWatch(std::function<void(bool)> answered) {
  if (hooks_.confirmWholeVolumeWatch) {
    hooks_.confirmWholeVolumeWatch(std::move(answered));
  } else {
    // With no dialog to ask, the answer is no, given before this call returns; a caller has to be
    // ready for that, and is not left waiting.
    answered(false);
  }
}
void CoordinatorStatusMenu::confirmForgetScan(const std::string& message, std::function<void(bool)> answered) {
  if (hooks_.confirmForgetScan) {
    hooks_.confirmForgetScan(message, std::move(answered));
  } else {
    // Same rule as for the whole-volume watch: without a dialog, nothing counts as confirmed.
    answered(false);
  }
}
void CoordinatorStatusMenu::openSettings(std::optional<SettingsSection> section) {
  // Calling an empty std::function throws, so this hook and the ones below are tested first.
  if (hooks_.openSettings) hooks_.openSettings(section);
}
void CoordinatorStatusMenu::showFeedbackComposer() {
  if (hooks_.showFeedbackComposer) hooks_.showFeedbackComposer();
}
void CoordinatorStatusMenu::savePerformanceReport() {
  if (hooks_.savePerformanceReport) hooks_.savePerformanceReport();
}
void CoordinatorStatusMenu::quit() {
  if (hooks_.quit) hooks_.quit();
}

}  // namespace quorrel
