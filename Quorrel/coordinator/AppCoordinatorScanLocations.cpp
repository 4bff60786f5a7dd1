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
  if (const auto placeholder = scanPlaceholderWindowControllers_.find(rootURL);
      placeholder != scanPlaceholderWindowControllers_.end()) {
    placeholder->second->bringToFront();
    return;
  }
  if (const auto viewer = viewerControllers_.find(rootURL); viewer != viewerControllers_.end()) {
    viewer->second->bringToFront();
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
  const auto viewer = viewerControllers_.find(rootURL);
  const auto volume = viewerTargetInfos_.find(rootURL);
  if (!services_.makeForgottenScanWindow || viewer == viewerControllers_.end() || volume == viewerTargetInfos_.end()) {
    return false;
  }
  // A viewer that owns its actor, or has no window, gives nothing: the scan is released alone.
  std::optional<DetachedHostedWindow> window = viewer->second->detachWindow();
  if (!window) {
    return false;
  }
  std::shared_ptr<ViewerWindowHosting> controller =
      services_.makeForgottenScanWindow(volume->second, startScanOpeningViewer(weak_from_this(), volume->second));
  if (!controller) {
    return false;
  }
  controller->setOnWindowWillClose([weak = weak_from_this(), rootURL, closing = std::weak_ptr(controller)] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    auto& table = self->forgottenScanWindowControllers_;
    if (const auto open = table.find(rootURL); open != table.end() && open->second == closing.lock()) {
      table.erase(open);
    }
  });
  forgottenScanWindowControllers_.insert_or_assign(rootURL, controller);
  controller->adoptWindow(std::move(*window));
  controller->bringToFront();
  return true;
}

}  // namespace quorrel
