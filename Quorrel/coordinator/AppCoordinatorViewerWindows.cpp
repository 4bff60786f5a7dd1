/*
 * Opens, reuses and registers viewer windows, at most one for each root. A request ends at the
 * window already open for the root, or has its scan admitted through ensureVolumeActor, after
 * which openViewerWindow builds a hidden window and registerViewer records, wires and shows it.
 * Admission may answer later, so the open viewers are checked again before a window is made.
 * viewerWindows_ holds the windows, viewerRecords_ their volume, grant and access context, and
 * changes to them end in refreshOpenViewers.
 */
#include <algorithm>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
// Where grants are required, a volume without a matching one leaves just a message behind and no
// scan is started.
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

// `afterwards` may be empty. It runs once, whether the window was open, was made or could not be
// made, so the caller has to look at the open viewers to learn the result.
void AppCoordinator::presentViewerWindow(const VolumeInfo& volume, ScanSource source,
                                         const std::optional<AuthorizedRoot>& root, Done afterwards) {
  const std::string& rootURL = volume.rootURL;
  if (const auto open = viewerWindows_.viewer(rootURL)) {
    const std::shared_ptr<CoordinatedViewer> viewer = open;
    // A placeholder for this root has no purpose once its viewer is in front, so it is taken out
    // of the arrangement and closed.
    if (const auto placeholder =
            viewerWindows_.removeHostedWindow(ViewerWindowArrangement::HostedKind::scanPlaceholder, rootURL)) {
      placeholder->closeWindow();
    }
    noteScanAccessed(rootURL, services_.clock->now());
    viewerWindows_.enforceSharedWindow(rootURL);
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
                        // Another request for the same root may have opened its window during
                        // admission; that one is brought forward instead of making a second. The
                        // null callback leaves `afterwards` to the call below, which would
                        // otherwise run it twice.
                        if (self->viewerWindows_.viewers().contains(volume.rootURL)) {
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

// Expects makeViewerWindow to be set, which presentViewerWindow has checked. If it returns no
// viewer, nothing is registered.
void AppCoordinator::openViewerWindow(const VolumeInfo& volume, const std::optional<AuthorizedRoot>& root,
                                      std::shared_ptr<CoordinatedVolumeActor> actor) {
  const std::string& rootURL = volume.rootURL;
  const auto handle = handles_.find(rootURL);
  // A root without a handle has no live watch to show, so it counts as snapshot.
  const bool isSnapshotTier = handle == handles_.end() || handle->second.tier == VolumeTier::snapshot;
  // The window and the viewer's record share this one context.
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
  viewerWindows_.takeOverOwnWindow(rootURL, *viewer);
  registerViewer(volume, viewer, root, std::move(context));
}

// A context already recorded for the root is reused, so operations begun under it and a new window
// keep the same one. Otherwise a grant gives a scoped context, a required but missing grant an
// invalidated one that reports authorizationRequired, and the rest a plain one.
std::shared_ptr<OperationAccessContext> AppCoordinator::viewerAccessContext(
    const std::string& rootURL, const std::optional<AuthorizedRoot>& underGrant) const {
  if (std::shared_ptr<OperationAccessContext> kept = viewerRecords_.accessContext(rootURL)) {
    return kept;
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

void AppCoordinator::registerViewer(const VolumeInfo& volume, std::shared_ptr<CoordinatedViewer> viewer,
                                    const std::optional<AuthorizedRoot>& underGrant) {
  registerViewer(volume, viewer, underGrant, viewerAccessContext(volume.rootURL, underGrant));
}

void AppCoordinator::registerViewer(const VolumeInfo& volume, const std::shared_ptr<CoordinatedViewer>& viewer,
                                    const std::optional<AuthorizedRoot>& underGrant,
                                    std::shared_ptr<OperationAccessContext> context) {
  // Copied because the close callback outlives the caller's volume. The callback holds the viewer
  // weakly, as a strong pointer would make the viewer keep itself alive.
  const std::string rootURL = volume.rootURL;
  // Only this very viewer's close forgets the root: a newer viewer of it may be registered.
  viewer->setOnWindowWillClose([weak = weak_from_this(), rootURL, closing = std::weak_ptr(viewer)] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    const auto open = self->viewerWindows_.viewers().find(rootURL);
    if (open != self->viewerWindows_.viewers().end() && open->second == closing.lock()) {
      self->viewerWindowDidClose(rootURL);
      self->refreshOpenViewers();
    }
  });
  // The callback refers to this method's locals, so placeHostedWindow must run it before returning
  // and not store it.
  viewerWindows_.placeHostedWindow(viewer, rootURL,
                                   [this, &rootURL, &viewer] { viewerWindows_.insertViewer(rootURL, viewer); });
  viewerWindows_.insertViewer(rootURL, viewer);
  std::optional<std::string> identity = volumeIdentity(volume);
  // The volume's own identity is preferred; the grant's stands in when the volume has none.
  if (!identity && underGrant) {
    identity = underGrant->resourceIdentity;
  }
  viewerRecords_.recordViewer(rootURL, volume, std::move(context),
                              underGrant ? std::optional(underGrant->id) : std::nullopt, std::move(identity));
  // The crash-loop hooks are tied to an actor, so a viewer without one gets none.
  if (const std::shared_ptr<CoordinatedVolumeActor> actor = viewer->volumeActor()) {
    installScanCrashLoopHooks(*viewer, actor, canonicalRootPath(rootURL));
  }
  viewer->observeAccessWaitTracker(accessWaitTracker_);
  noteScanAccessed(rootURL, services_.clock->now());
  // The window was made hidden and is shown once it is placed, recorded and wired, so a close by
  // the user already finds its callback.
  viewer->showWindow();
  duplicateWindows_.rebindDuplicateAnalysisLinks();
  refreshOpenViewers();
}

// Unlike presentViewerWindow, this does nothing when the root has no open viewer.
void AppCoordinator::focusViewer(const std::string& rootURL) {
  if (const auto open = viewerWindows_.viewer(rootURL)) {
    noteScanAccessed(rootURL, services_.clock->now());
    open->bringToFront();
  }
}

void AppCoordinator::openViewerAndStartScan(const VolumeInfo& volume) {
  openViewer(volume, ScanSource::menu);
  // openViewer may still be waiting for admission, in which case no viewer is found and
  // registerViewer shows the window later. An open viewer is taken back to its root.
  if (const auto open = viewerWindows_.viewer(volume.rootURL)) {
    const std::shared_ptr<CoordinatedViewer> viewer = open;
    viewer->navigateToRoot();
    viewer->bringToFront();
  }
}

// Read from the defaults at each call, so a changed setting counts at once; the store must not be
// null.
bool AppCoordinator::separateWindowPerVolume() const {
  return SettingsStore::separateWindowPerVolume(*services_.defaults);
}

// Brings windows that are already open in line with the current mode, keeping the preferred root's
// viewer as the one to arrange around.
void AppCoordinator::applyViewerWindowMode() {
  viewerWindows_.enforceSharedWindow(viewerWindows_.preferredViewerRoot());
  refreshOpenViewers();
}

// The scan sources are announced along with the viewers, since scanSourceVolumes also lists roots
// known from viewer records.
void AppCoordinator::refreshOpenViewers() {
  viewerWindows_.refreshOpenViewers();
  scanSourcesChanged_.emit();
}

// presentViewerWindow closes this window when it is asked for a root whose viewer is open.
void AppCoordinator::showScanPlaceholderWindow(const std::string& rootURL,
                                               std::shared_ptr<ViewerWindowHosting> controller) {
  viewerWindows_.showHostedWindow(ViewerWindowArrangement::HostedKind::scanPlaceholder, rootURL, std::move(controller));
}

void AppCoordinator::showForgottenScanWindow(const std::string& rootURL,
                                             std::shared_ptr<ViewerWindowHosting> controller) {
  viewerWindows_.showHostedWindow(ViewerWindowArrangement::HostedKind::forgottenScan, rootURL, std::move(controller));
}

}  // namespace quorrel
