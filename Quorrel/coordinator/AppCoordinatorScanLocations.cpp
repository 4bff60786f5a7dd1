/*
 * Shows windows that stand in for a viewer: a placeholder for a root with no viewer open, and a
 * forgotten-scan window that takes over the window of a viewer whose scan is being dropped. Each
 * gets a Start Scan action that holds the coordinator weakly and opens the viewer for the volume.
 */
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {
namespace {

// Start Scan of a placeholder or forgotten-scan window: the viewer, which takes the window over.
std::function<void()> startScanOpeningViewer(const std::weak_ptr<AppCoordinator>& weakCoordinator,
                                             const VolumeInfo& volume) {
  return [weakCoordinator, volume] {
    if (const auto coordinator = weakCoordinator.lock()) {
      coordinator->openViewer(volume, AppCoordinator::ScanSource::menu);
    }
  };
}

}  // namespace

void AppCoordinator::showScanPlaceholderWindow(const VolumeInfo& volume) {
  const std::string& rootURL = volume.rootURL;
  // An existing placeholder comes first, then an open viewer, and only then a new window. The
  // shutdown check follows both, since bringing a window forward creates nothing.
  if (const auto placeholder = viewerWindows_.scanPlaceholderWindowControllers().find(rootURL);
      placeholder != viewerWindows_.scanPlaceholderWindowControllers().end()) {
    placeholder->second->bringToFront();
    return;
  }
  if (const auto viewer = viewerWindows_.viewer(rootURL)) {
    viewer->bringToFront();
    return;
  }
  if (!services_.makeScanPlaceholderWindow || isShuttingDown_) {
    return;
  }
  std::shared_ptr<ViewerWindowHosting> controller =
      services_.makeScanPlaceholderWindow(volume, startScanOpeningViewer(weak_from_this(), volume));
  if (!controller) {
    return;
  }
  showScanPlaceholderWindow(rootURL, std::move(controller));
  refreshOpenViewers();
}

bool AppCoordinator::handOverToForgottenScanWindow(const std::string& rootURL) {
  const auto viewer = viewerWindows_.viewers().find(rootURL);
  const VolumeInfo* volume = viewerRecords_.target(rootURL);
  // Tested before detachWindow, so that a viewer is not stripped of its window when no replacement
  // can be made.
  if (!services_.makeForgottenScanWindow || viewer == viewerWindows_.viewers().end() || volume == nullptr) {
    return false;
  }
  // A viewer that owns its actor, or has no window, gives nothing: the scan is released alone.
  std::optional<DetachedHostedWindow> window = viewer->second->detachWindow();
  if (!window) {
    return false;
  }
  std::shared_ptr<ViewerWindowHosting> controller =
      services_.makeForgottenScanWindow(*volume, startScanOpeningViewer(weak_from_this(), *volume));
  if (!controller) {
    return false;
  }
  // Registered before it adopts the window, so the root already has its new host when the window
  // comes to the front.
  viewerWindows_.keepHostedWindow(ViewerWindowArrangement::HostedKind::forgottenScan, rootURL, controller);
  controller->adoptWindow(std::move(*window));
  controller->bringToFront();
  return true;
}

}  // namespace quorrel
