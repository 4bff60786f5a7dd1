#include <algorithm>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

template <class Controller>
const Controller* controllerWithWindow(const std::map<std::string, std::shared_ptr<Controller>>& table,
                                       HostedWindowIdentity window, const std::string& exceptRoot,
                                       std::string& rootURL) {
  for (const auto& [root, controller] : table) {
    if (root != exceptRoot && controller->windowIdentity() == window) {
      rootURL = root;
      return controller.get();
    }
  }
  return nullptr;
}

}  // namespace

void AppCoordinator::openViewer(const VolumeInfo& volume, ScanSource source) {
  if (!requiresAuthorizedRoots()) {
    presentViewerWindow(volume, source, std::nullopt);
    return;
  }
  const std::optional<AuthorizedRoot> root = matchingAuthorizedRoot(volume);
  if (!root) {
    authorizationErrorMessage_ = std::string(authorizeFirstMessage);
    return;
  }
  presentViewerWindow(volume, source, root);
}

void AppCoordinator::presentViewerWindow(const VolumeInfo& volume, ScanSource source,
                                         const std::optional<AuthorizedRoot>& root, Done afterwards) {
  const std::string& rootURL = volume.rootURL;
  if (const auto open = viewerControllers_.find(rootURL); open != viewerControllers_.end()) {
    const std::shared_ptr<CoordinatedViewer> viewer = open->second;
    if (const auto placeholder = scanPlaceholderWindowControllers_.extract(rootURL)) {
      placeholder.mapped()->closeWindow();
    }
    noteScanAccessed(rootURL, services_.clock->now());
    enforceSharedWindow(rootURL);
    viewer->bringToFront();
    if (afterwards) {
      afterwards();
    }
    return;
  }
  if (!services_.makeViewerWindow || isShuttingDown_) {
    if (afterwards) {
      afterwards();
    }
    return;
  }
  // A new scan is admitted first; the window then shows whichever runtime holds the root.
  ensureVolumeActor(volume, source, root, false,
                    [weak = weak_from_this(), volume, source, root,
                     afterwards = std::move(afterwards)](std::shared_ptr<CoordinatedVolumeActor> actor) mutable {
                      const auto self = weak.lock();
                      if (self && actor && !self->isShuttingDown_) {
                        if (self->viewerControllers_.contains(volume.rootURL)) {
                          self->presentViewerWindow(volume, source, root, nullptr);
                        } else {
                          self->openViewerWindow(volume, root, std::move(actor));
                        }
                      }
                      if (afterwards) {
                        afterwards();
                      }
                    });
}

void AppCoordinator::openViewerWindow(const VolumeInfo& volume, const std::optional<AuthorizedRoot>& root,
                                      std::shared_ptr<CoordinatedVolumeActor> actor) {
  const std::string& rootURL = volume.rootURL;
  const auto handle = handles_.find(rootURL);
  const bool isSnapshotTier = handle == handles_.end() || handle->second.tier == VolumeTier::snapshot;
  std::shared_ptr<OperationAccessContext> context = viewerAccessContext(rootURL, root);
  ViewerWindowRequest request{
      .rootPath = canonicalRootPath(rootURL),
      .actor = std::move(actor),
      .isSnapshotTier = isSnapshotTier,
      .accessContext = context,
      .storageCapacityRootPath = volume.backingVolumeURL ? volume.backingVolumeURL
                                 : volume.rootKind == ScanRootKind::volume ? std::optional(rootURL)
                                                                           : std::nullopt,
      .rootKind = volume.rootKind,
  };
  const std::shared_ptr<CoordinatedViewer> viewer = services_.makeViewerWindow(std::move(request));
  if (!viewer) {
    return;
  }
  if (!services_.analyticsController.expired() && services_.analyticsActivity) {
    viewer->attachAnalytics({.controller = services_.analyticsController,
                             .activity = services_.analyticsActivity,
                             .tier = isSnapshotTier ? AnalyticsEvent::ScanTier::snapshot
                                                    : AnalyticsEvent::ScanTier::liveLocal,
                             .fileSystem = analyticsFileSystemFamily(volume),
                             .target = analyticsScanTarget(volume)});
  }
  takeOverOwnWindow(rootURL, *viewer);
  registerViewer(volume, viewer, root, std::move(context));
}

std::shared_ptr<OperationAccessContext> AppCoordinator::viewerAccessContext(
    const std::string& rootURL, const std::optional<AuthorizedRoot>& underGrant) const {
  if (const auto kept = viewerOperationAccessContexts_.find(rootURL); kept != viewerOperationAccessContexts_.end()) {
    return kept->second;
  }
  if (underGrant && services_.securityScopeAccess) {
    return std::make_shared<OperationAccessContext>(
        OperationAccessContext::SecurityScoped{services_.securityScopeAccess, *underGrant});
  }
  if (requiresAuthorizedRoots()) {
    return OperationAccessContext::invalidated(FilesystemAccessError::authorizationRequired);
  }
  return std::make_shared<OperationAccessContext>();
}

// The root's own placeholder or forgotten-scan window becomes its viewer's.
void AppCoordinator::takeOverOwnWindow(const std::string& rootURL, CoordinatedViewer& viewer) {
  if (const auto placeholder = scanPlaceholderWindowControllers_.extract(rootURL)) {
    if (std::optional<DetachedHostedWindow> window = placeholder.mapped()->detachWindow()) {
      viewer.adoptWindow(std::move(*window));
      return;
    }
  }
  if (const auto forgotten = forgottenScanWindowControllers_.extract(rootURL)) {
    if (std::optional<DetachedHostedWindow> window = forgotten.mapped()->detachWindow()) {
      viewer.adoptWindow(std::move(*window));
    }
  }
}

void AppCoordinator::registerViewer(const VolumeInfo& volume, std::shared_ptr<CoordinatedViewer> viewer,
                                    const std::optional<AuthorizedRoot>& underGrant) {
  registerViewer(volume, viewer, underGrant, viewerAccessContext(volume.rootURL, underGrant));
}

void AppCoordinator::registerViewer(const VolumeInfo& volume, const std::shared_ptr<CoordinatedViewer>& viewer,
                                    const std::optional<AuthorizedRoot>& underGrant,
                                    std::shared_ptr<OperationAccessContext> context) {
  const std::string rootURL = volume.rootURL;
  // Only this very viewer's close forgets the root: a newer viewer of it may be registered.
  viewer->setOnWindowWillClose([weak = weak_from_this(), rootURL, closing = std::weak_ptr(viewer)] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    const auto open = self->viewerControllers_.find(rootURL);
    if (open != self->viewerControllers_.end() && open->second == closing.lock()) {
      self->viewerWindowDidClose(rootURL);
      self->refreshOpenViewers();
    }
  });
  placeHostedWindow(viewer, rootURL, [this, &rootURL, &viewer] { viewerControllers_.insert_or_assign(rootURL, viewer); });
  viewerControllers_.insert_or_assign(rootURL, viewer);
  viewerTargetInfos_.insert_or_assign(rootURL, volume);
  if (const std::shared_ptr<CoordinatedVolumeActor> actor = viewer->volumeActor()) {
    installScanCrashLoopHooks(*viewer, actor, canonicalRootPath(rootURL));
  }
  viewer->observeAccessWaitTracker(accessWaitTracker_);
  viewerOperationAccessContexts_.insert_or_assign(rootURL, std::move(context));
  if (underGrant) {
    viewerAuthorizedRootIDs_.insert_or_assign(rootURL, underGrant->id);
  } else {
    viewerAuthorizedRootIDs_.erase(rootURL);
  }
  if (std::optional<std::string> identity = volumeIdentity(volume)) {
    viewerResourceIdentities_.insert_or_assign(rootURL, std::move(*identity));
  } else if (underGrant && underGrant->resourceIdentity) {
    viewerResourceIdentities_.insert_or_assign(rootURL, *underGrant->resourceIdentity);
  }
  noteScanAccessed(rootURL, services_.clock->now());
  viewer->showWindow();
  rebindDuplicateAnalysisLinks();
  refreshOpenViewers();
}

void AppCoordinator::focusViewer(const std::string& rootURL) {
  if (const auto open = viewerControllers_.find(rootURL); open != viewerControllers_.end()) {
    noteScanAccessed(rootURL, services_.clock->now());
    open->second->bringToFront();
  }
}

void AppCoordinator::openViewerAndStartScan(const VolumeInfo& volume) {
  openViewer(volume, ScanSource::menu);
  if (const auto open = viewerControllers_.find(volume.rootURL); open != viewerControllers_.end()) {
    const std::shared_ptr<CoordinatedViewer> viewer = open->second;
    viewer->navigateToRoot();
    viewer->bringToFront();
  }
}

bool AppCoordinator::separateWindowPerVolume() const {
  return SettingsStore::separateWindowPerVolume(*services_.defaults);
}

void AppCoordinator::placeHostedWindow(const std::shared_ptr<ViewerWindowHosting>& controller,
                                       const std::string& rootURL, const std::function<void()>& enter) {
  if (!separateWindowPerVolume()) {
    if (const auto candidate = replacementWindowCandidate(rootURL)) {
      if (std::optional<DetachedHostedWindow> window = candidate->second->detachWindow()) {
        enter();
        dropHostedWindowController(candidate->first);
        controller->adoptWindow(std::move(*window));
      }
    }
  }
  enforceSharedWindow(rootURL);
}

std::optional<std::pair<std::string, std::shared_ptr<ViewerWindowHosting>>> AppCoordinator::replacementWindowCandidate(
    const std::string& rootURL) const {
  const auto lookUp = [this](const std::string& root) -> std::shared_ptr<ViewerWindowHosting> {
    if (const auto viewer = viewerControllers_.find(root); viewer != viewerControllers_.end()) {
      return viewer->second;
    }
    if (const auto placeholder = scanPlaceholderWindowControllers_.find(root);
        placeholder != scanPlaceholderWindowControllers_.end()) {
      return placeholder->second;
    }
    const auto forgotten = forgottenScanWindowControllers_.find(root);
    return forgotten != forgottenScanWindowControllers_.end() ? forgotten->second : nullptr;
  };
  if (const HostedWindowIdentity key = services_.keyWindow ? services_.keyWindow() : nullptr) {
    std::string found;
    if (controllerWithWindow(viewerControllers_, key, rootURL, found) ||
        controllerWithWindow(scanPlaceholderWindowControllers_, key, rootURL, found) ||
        controllerWithWindow(forgottenScanWindowControllers_, key, rootURL, found)) {
      return std::pair(found, lookUp(found));
    }
  }
  // The tables are ordered by root URL, so the first other root met is the smallest.
  std::optional<std::string> smallest;
  for (const auto* table : {&scanPlaceholderWindowControllers_, &forgottenScanWindowControllers_}) {
    for (const auto& [root, controller] : *table) {
      if (root != rootURL && (!smallest || root < *smallest)) {
        smallest = root;
      }
    }
  }
  for (const auto& [root, viewer] : viewerControllers_) {
    if (root != rootURL && (!smallest || root < *smallest)) {
      smallest = root;
    }
  }
  if (!smallest) {
    return std::nullopt;
  }
  return std::pair(*smallest, lookUp(*smallest));
}

void AppCoordinator::dropHostedWindowController(const std::string& rootURL) {
  if (viewerControllers_.contains(rootURL)) {
    viewerWindowDidClose(rootURL);
  } else if (!scanPlaceholderWindowControllers_.erase(rootURL)) {
    forgottenScanWindowControllers_.erase(rootURL);
  }
}

void AppCoordinator::enforceSharedWindow(const std::optional<std::string>& keeping) {
  if (separateWindowPerVolume()) {
    return;
  }
  // Copies: each close handler removes its controller from the tables.
  std::vector<std::shared_ptr<ViewerWindowHosting>> closing;
  for (const auto& [root, viewer] : viewerControllers_) {
    if (root != keeping) {
      closing.push_back(viewer);
    }
  }
  for (const auto* table : {&scanPlaceholderWindowControllers_, &forgottenScanWindowControllers_}) {
    for (const auto& [root, controller] : *table) {
      if (root != keeping) {
        closing.push_back(controller);
      }
    }
  }
  for (const auto& controller : closing) {
    controller->closeWindow();
  }
}

std::optional<std::string> AppCoordinator::preferredViewerRoot() const {
  if (const HostedWindowIdentity key = services_.keyWindow ? services_.keyWindow() : nullptr) {
    std::string found;
    if (controllerWithWindow(viewerControllers_, key, {}, found) ||
        controllerWithWindow(scanPlaceholderWindowControllers_, key, {}, found)) {
      return found;
    }
  }
  std::optional<std::string> smallest;
  if (!viewerControllers_.empty()) {
    smallest = viewerControllers_.begin()->first;
  }
  if (!scanPlaceholderWindowControllers_.empty() &&
      (!smallest || scanPlaceholderWindowControllers_.begin()->first < *smallest)) {
    smallest = scanPlaceholderWindowControllers_.begin()->first;
  }
  return smallest;
}

void AppCoordinator::applyViewerWindowMode() {
  enforceSharedWindow(preferredViewerRoot());
  refreshOpenViewers();
}

void AppCoordinator::refreshOpenViewers() {
  std::vector<OpenViewerDescriptor> viewers;
  for (const auto& [rootURL, viewer] : viewerControllers_) {
    viewers.push_back({rootURL, viewer->rootPath()});
  }
  std::ranges::stable_sort(viewers, {}, &OpenViewerDescriptor::rootPath);
  openViewers_ = std::move(viewers);
  scanSourcesChanged.emit();
}

void AppCoordinator::showScanPlaceholderWindow(const std::string& rootURL,
                                               std::shared_ptr<ViewerWindowHosting> controller) {
  showHostedWindow(scanPlaceholderWindowControllers_, rootURL, std::move(controller));
}

void AppCoordinator::showForgottenScanWindow(const std::string& rootURL,
                                             std::shared_ptr<ViewerWindowHosting> controller) {
  showHostedWindow(forgottenScanWindowControllers_, rootURL, std::move(controller));
}

void AppCoordinator::showHostedWindow(std::map<std::string, std::shared_ptr<ViewerWindowHosting>>& table,
                                      const std::string& rootURL, std::shared_ptr<ViewerWindowHosting> controller) {
  controller->setOnWindowWillClose([weak = weak_from_this(), &table, rootURL, closing = std::weak_ptr(controller)] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (const auto open = table.find(rootURL); open != table.end() && open->second == closing.lock()) {
      table.erase(open);
    }
  });
  placeHostedWindow(controller, rootURL, [&] { table.insert_or_assign(rootURL, controller); });
  table.insert_or_assign(rootURL, controller);
  controller->bringToFront();
}

void AppCoordinator::installViewerWindowModeObserver() {
  viewerWindowModeObserver_ = services_.notifications->addObserver(
      std::string(settings_notifications::viewerWindowModeChanged), mainQueue(),
      [weak = weak_from_this()](const Notification&) {
        if (const auto self = weak.lock(); self && !self->isShuttingDown_) {
          self->applyViewerWindowMode();
        }
      });
}

}  // namespace quorrel
