/*
 * Opens a place to scan, named either by an outside path or file URL or by a stored grant, as a
 * viewer window or as a scan without one. Both routes ask the path resolver for a directory and
 * get the answer later on the main queue, so the callbacks hold the coordinator weakly and check
 * again what may have changed. Where grants are required, a scan target must match one, while a
 * grant must still be listed and is resolved under a lease. A scan target's result is cached under
 * its grant and can spare a later opening of that grant the resolution.
 */
#include <algorithm>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// Gives -1 for a character that is no hex digit, which lets the decoder keep a malformed escape as
// plain text.
int scanTargetHexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The absolute path a scan target names: a path as it is, a file URL decoded; none for a
// relative path (it would resolve against the app's working folder) or any other URL.
std::optional<std::string> scanTargetFilePath(std::string_view location) {
  if (location.starts_with('/')) {
    return std::string(location);
  }
  constexpr std::string_view scheme = "file://";
  if (!location.starts_with(scheme)) {
    return std::nullopt;
  }
  location.remove_prefix(scheme.size());
  if (location.starts_with("localhost/")) {
    location.remove_prefix(std::string_view("localhost").size());
  }
  if (!location.starts_with('/')) {
    return std::nullopt;
  }
  std::string path;
  for (std::size_t i = 0; i < location.size(); ++i) {
    // An escape counts when two characters follow the percent sign and both are hex digits: %41
    // gives 4 * 16 + 1 = 65, the letter A. In a cut-off %4 or in %4G the percent sign is copied as
    // it stands and the loop goes on with the next character.
    const int high = i + 2 < location.size() && location[i] == '%' ? scanTargetHexDigit(location[i + 1]) : -1;
    const int low = high >= 0 ? scanTargetHexDigit(location[i + 2]) : -1;
    if (low >= 0) {
      path.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      path.push_back(location[i]);
    }
  }
  return path;
}

}  // namespace

// A location that names no path is refused before the running resolution is touched, so that one
// carries on. Failures are both kept in authorizationErrorMessage_ and handed to `reply`; a
// request that was overtaken gets an answer without a reason and leaves the message alone.
void AppCoordinator::openScanTarget(std::string location, ScanSource source,
                                    std::move_only_function<void(ScanTargetOpening)> reply) {
  const std::optional<std::string> path = scanTargetFilePath(location);
  if (!path) {
    authorizationErrorMessage_ = std::string(notADirectoryMessage);
    reply({.failureReason = authorizationErrorMessage_});
    return;
  }
  if (scanTargetResolution_) {
    scanTargetResolution_->request_stop();
  }
  // Stopping is a request, and the stopped resolution may still answer. If request 5 starts while
  // 4 resolves, the answer for 4 finds 5 here, replies empty and leaves the stop source of 5 in
  // place.
  const std::uint64_t generation = ++scanTargetResolutionGeneration_;
  scanTargetResolution_.emplace();
  services_.pathResolver->resolve(
      *path, scanTargetResolution_->get_token(), mainQueue(),
      [weak = weak_from_this(), generation, source,
       reply = std::move(reply)](CoordinatorFilesystemPathResolution resolution) mutable {
        const auto self = weak.lock();
        // A newer request, or termination, owns what happens now.
        if (!self || self->isShuttingDown_ || generation != self->scanTargetResolutionGeneration_) {
          reply({});
          return;
        }
        self->scanTargetResolution_.reset();
        const auto* directory = std::get_if<CoordinatorFilesystemPathResolution::Directory>(&resolution.value);
        if (directory == nullptr) {
          const bool timedOut = std::holds_alternative<CoordinatorFilesystemPathResolution::Unavailable>(resolution.value);
          self->authorizationErrorMessage_ = std::string(timedOut ? targetUnavailableMessage : notADirectoryMessage);
          reply({.failureReason = self->authorizationErrorMessage_});
          return;
        }
        self->openResolvedScanTarget(self->targetVolumeInfo(directory->volume, std::nullopt), source,
                                     std::move(reply));
      });
}

void AppCoordinator::openResolvedScanTarget(const VolumeInfo& resolved, ScanSource source,
                                            std::move_only_function<void(ScanTargetOpening)> reply) {
  VolumeInfo volume = resolved;
  std::optional<AuthorizedRoot> root;
  if (requiresAuthorizedRoots()) {
    root = matchingAuthorizedRoot(resolved);
    if (!root) {
      authorizationErrorMessage_ = std::string(authorizeFirstMessage);
      reply({.failureReason = authorizationErrorMessage_});
      return;
    }
    // The info is rebuilt with the grant's URL and cached under the grant's id, where
    // openAuthorizedRootViewer looks for it.
    volume = targetVolumeInfo(resolved, root->url);
    authorizedRootVolumeInfoCache_.insert_or_assign(root->id, volume);
  }
  // Keeps its own copy of the volume because it may run after this method has returned. A volume
  // without live updates still counts as opened, with the reason why it is not watched.
  auto answer = [volume](bool opened) {
    ScanTargetOpening opening;
    if (opened) {
      opening.volume = volume;
      if (!volume.supportsLiveUpdates()) {
        opening.watchUnavailableReason = std::string(watchUnavailableReason);
      }
    }
    return opening;
  };
  if (services_.makeViewerWindow) {
    presentViewerWindow(volume, source, root,
                        [weak = weak_from_this(), rootURL = volume.rootURL, answer,
                         reply = std::move(reply)]() mutable {
                          const auto self = weak.lock();
                          // presentViewerWindow passes no result to its callback, so success is
                          // read from the open viewers: the root is missing there if the scan was
                          // not admitted or no window was made.
                          reply(answer(self && self->viewerWindows_.viewers().contains(rootURL)));
                        });
    return;
  }
  // Headless: the scan is all there is to open.
  ensureVolumeActor(volume, source, root, false,
                    [answer, reply = std::move(reply)](std::shared_ptr<CoordinatedVolumeActor> actor) mutable {
                      reply(answer(actor != nullptr));
                    });
}

void AppCoordinator::openAuthorizedRoot(const AuthorizedRoot& root, AuthorizedRootResolutionIntent intent) {
  if (!requiresAuthorizedRoots()) {
    openAuthorizedRootViewer(root, intent);
    return;
  }
  const std::optional<AuthorizedRoot> current = currentAuthorizedRoot(root);
  if (!current) {
    authorizationErrorMessage_ = std::string(staleAuthorizationMessage);
    return;
  }
  // The listed copy goes on from here, not the caller's, which may have been taken earlier.
  openAuthorizedRootViewer(*current, intent);
}

// All three fields must agree: a grant that kept its id but now has another URL or resource
// identity is not the same grant.
std::optional<AuthorizedRoot> AppCoordinator::currentAuthorizedRoot(const AuthorizedRoot& root) const {
  const auto found = std::ranges::find_if(grants_.roots(), [&](const AuthorizedRoot& candidate) {
    return candidate.id == root.id && candidate.url == root.url && candidate.resourceIdentity == root.resourceIdentity;
  });
  return found != grants_.roots().end() ? std::optional(*found) : std::nullopt;
}

void AppCoordinator::openAuthorizedRootViewer(const AuthorizedRoot& root, AuthorizedRootResolutionIntent intent) {
  // The id alone is not enough, since an entry cached for another URL would open the wrong place.
  if (const auto cached = authorizedRootVolumeInfoCache_.find(root.id);
      cached != authorizedRootVolumeInfoCache_.end() && cached->second.rootURL == root.url) {
    openResolvedAuthorizedRoot(cached->second, root, intent);
    return;
  }
  std::shared_ptr<SecurityScopeAccessLease> lease;
  if (requiresAuthorizedRoots()) {
    // No access controller counts as a refused lease, so nothing is resolved without access where
    // grants are required.
    lease = services_.securityScopeAccess ? services_.securityScopeAccess->acquireLease(root) : nullptr;
    if (!lease) {
      if (services_.authorizedRootStore) {
        services_.authorizedRootStore->recordAccessFailure(root.id, FilesystemAccessError::permissionDenied);
      }
      authorizationErrorMessage_ = std::string(leaseRefusedMessage);
      refreshAuthorizedRoots();
      return;
    }
  }
  // The lease holds the location open while it resolves and ends with the answer.
  services_.pathResolver->resolve(
      std::string(trimmingTrailingSlashes(root.url)), {}, mainQueue(),
      [weak = weak_from_this(), root, intent, lease](CoordinatorFilesystemPathResolution resolution) {
        // The release below stays outside this condition: the lease has to end even when the
        // coordinator is gone or shutting down.
        if (const auto self = weak.lock(); self && !self->isShuttingDown_) {
          self->completeAuthorizedRootOpening(root, intent, std::move(resolution));
        }
        if (lease) {
          lease->release();
        }
      });
}

void AppCoordinator::completeAuthorizedRootOpening(const AuthorizedRoot& root, AuthorizedRootResolutionIntent intent,
                                                   CoordinatorFilesystemPathResolution resolution) {
  const auto* directory = std::get_if<CoordinatorFilesystemPathResolution::Directory>(&resolution.value);
  if (requiresAuthorizedRoots()) {
    if (!currentAuthorizedRoot(root)) {
      return;  // the grant went while its location resolved
    }
    if (directory == nullptr) {
      if (services_.authorizedRootStore) {
        services_.authorizedRootStore->recordAccessFailure(root.id, FilesystemAccessError::unavailable);
      }
      authorizationErrorMessage_ = std::string(grantUnavailableMessage);
      refreshAuthorizedRoots();
      return;
    }
  } else if (directory == nullptr) {
    authorizationErrorMessage_ = std::string(notADirectoryMessage);
    return;
  }
  VolumeInfo volume = targetVolumeInfo(directory->volume, root.url);
  authorizedRootVolumeInfoCache_.insert_or_assign(root.id, volume);
  openResolvedAuthorizedRoot(volume, root, intent);
}

void AppCoordinator::openResolvedAuthorizedRoot(const VolumeInfo& volume, const AuthorizedRoot& root,
                                                AuthorizedRootResolutionIntent intent) {
  // Where grants are not required, the root serves as a plain location and no grant is passed on.
  const std::optional<AuthorizedRoot> underGrant = requiresAuthorizedRoots() ? std::optional(root) : std::nullopt;
  if (intent == AuthorizedRootResolutionIntent::openViewer) {
    presentViewerWindow(volume, ScanSource::menu, underGrant);
    return;
  }
  afterWholeVolumeWatchConfirmation(volume, [volume, underGrant](AppCoordinator& self) {
    self.beginScanRuntime(volume, ScanSource::menu, underGrant, false);
  });
}

bool AppCoordinator::usesSnapshotTier(const VolumeInfo& volume) const {
  // The tier of a known root wins over what its volume could do: a volume that supports live
  // updates still counts as snapshot once its handle was moved to that tier.
  if (const auto handle = handles_.find(volume.rootURL); handle != handles_.end()) {
    return handle->second.tier == VolumeTier::snapshot;
  }
  return !volume.supportsLiveUpdates();
}

}  // namespace quorrel
