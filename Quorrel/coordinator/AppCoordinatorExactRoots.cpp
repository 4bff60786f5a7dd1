/*
 * Looks up volumes, grants and actors by canonical root path, and resolves a root given on the
 * command line to a volume. The resolution tries what is already open, then the mounted volumes,
 * then the grants, and last the kind of object the path resolver finds. Its stages share one
 * ResolutionContext, and each either answers through it or passes it on. Asynchronous stages stop
 * without an answer once the coordinator has gone or is shutting down.
 */
#include <algorithm>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using Resolution = CoordinatorFilesystemPathResolution;

}  // namespace

// Everything one resolution of a command-line root carries from step to step. The lease of an
// authorised root, when one was taken, ends with the resolution.
struct AppCoordinator::ResolutionContext {
  // The path as the caller gave it, which goes to the resolver; trimmedPath is the form used for
  // lookups.
  std::string requestedPath;
  std::string trimmedPath;
  // The list read at the start, kept so that the resolved path can be looked up in it as well.
  std::vector<VolumeInfo> volumes;
  std::unique_ptr<SecurityScopeAccessLease> lease;
  Reply<RootResolution> reply;

  // Ends the resolution. The lease is released before the reply runs, and every route returns
  // right after calling this, so the reply is used at most once.
  void answer(RootResolution resolution) {
    if (lease) {
      lease->release();
    }
    reply(std::move(resolution));
  }
};

// Handles come before viewer targets, so the details of an open handle win when both know the
// root. The path compared is that of the stored volume, not the map key.
std::optional<VolumeInfo> AppCoordinator::knownVolumeInfo(const std::string& exactRootPath) const {
  for (const auto& [rootURL, handle] : handles_) {
    if (canonicalRootPath(handle.info.rootURL) == exactRootPath) {
      return handle.info;
    }
  }
  for (const auto& [rootURL, volume] : viewerRecords_.targets()) {
    if (canonicalRootPath(volume.rootURL) == exactRootPath) {
      return volume;
    }
  }
  return std::nullopt;
}

// Falls back from open roots to grants, so a granted folder counts as known even when nothing is
// scanning it.
std::optional<VolumeInfo> AppCoordinator::volumeInfoForCanonicalRootPath(const std::string& exactRootPath) const {
  if (auto active = knownVolumeInfo(exactRootPath)) {
    return active;
  }
  if (const std::optional<AuthorizedRoot> root = authorizedRoot(exactRootPath)) {
    return volumeInfoForAuthorizedRoot(*root);
  }
  return std::nullopt;
}

std::optional<AuthorizedRoot> AppCoordinator::authorizedRoot(const std::string& exactRootPath) const {
  const auto root = std::ranges::find_if(
      grants_.roots(), [&](const AuthorizedRoot& candidate) { return canonicalRootPath(candidate.url) == exactRootPath; });
  return root != grants_.roots().end() ? std::optional(*root) : std::nullopt;
}

std::optional<VolumeInfo> AppCoordinator::listedVolume(const std::vector<VolumeInfo>& volumes,
                                                       const std::string& exactRootPath) const {
  const auto volume = std::ranges::find_if(
      volumes, [&](const VolumeInfo& candidate) { return canonicalRootPath(candidate.rootURL) == exactRootPath; });
  return volume != volumes.end() ? std::optional(*volume) : std::nullopt;
}

// Gives the volume the URL it should be known by, and caches one canonical path for both
// spellings. For a volume at /private/data with resolvedURL /data, both strings are cached as
// /private/data, and the returned copy has /data as its root.
VolumeInfo AppCoordinator::targetVolumeInfo(const VolumeInfo& volume, const std::optional<std::string>& resolvedURL) {
  const std::string target = resolvedURL.value_or(volume.rootURL);
  const std::string path(trimmingTrailingSlashes(volume.rootURL));
  canonicalRootPathCache_.insert_or_assign(target, path);
  canonicalRootPathCache_.insert_or_assign(volume.rootURL, path);
  if (target == volume.rootURL) {
    return volume;
  }
  VolumeInfo canonical = volume;
  canonical.rootURL = target;
  // Only a whole volume becomes its own backing volume; a directory without one stays without.
  if (!canonical.backingVolumeURL && volume.rootKind == ScanRootKind::volume) {
    canonical.backingVolumeURL = target;
  }
  return canonical;
}

VolumeInfo AppCoordinator::volumeInfoForAuthorizedRoot(const AuthorizedRoot& root) const {
  // The cached details count only while their root still equals the grant's URL. Otherwise a plain
  // directory description is built from the grant itself.
  if (const auto cached = authorizedRootVolumeInfoCache_.find(root.id);
      cached != authorizedRootVolumeInfoCache_.end() && cached->second.rootURL == root.url) {
    return cached->second;
  }
  return VolumeInfo::make(root.url, ScanRootKind::directory, std::nullopt, root.displayName, false, false, false, true,
                          "", std::nullopt);
}

std::shared_ptr<CoordinatedVolumeActor> AppCoordinator::volumeActor(const std::string& rootURL) const {
  if (const auto handle = handles_.find(rootURL); handle != handles_.end()) {
    return handle->second.actor;
  }
  if (const auto viewer = viewerWindows_.viewer(rootURL)) {
    return viewer->volumeActor();
  }
  return nullptr;
}

// Picks the deepest root that holds the path. With roots /Data and /Data/Photos, the path
// /Data/Photos/a.jpg is in both, and the second wins with 12 characters against 5. On equal
// lengths the first one considered stays, so handles come before viewers.
std::shared_ptr<CoordinatedVolumeActor> AppCoordinator::volumeActorContaining(const std::string& path) const {
  std::shared_ptr<CoordinatedVolumeActor> innermost;
  std::size_t innermostLength = 0;
  const auto consider = [&](const std::string& rootURL, const std::shared_ptr<CoordinatedVolumeActor>& actor) {
    const std::string root = canonicalRootPath(rootURL);
    // The closing slash stops /Data from claiming /Data2/x. The root "/" already ends in one and
    // is used unchanged.
    const std::string prefix = root.ends_with('/') ? root : root + "/";
    const bool contains = path == root || path.starts_with(prefix);
    if (contains && actor && (!innermost || root.size() > innermostLength)) {
      innermost = actor;
      innermostLength = root.size();
    }
  };
  for (const auto& [rootURL, handle] : handles_) {
    consider(rootURL, handle.actor);
  }
  for (const auto& [rootURL, viewer] : viewerWindows_.viewers()) {
    consider(rootURL, viewer->volumeActor());
  }
  return innermost;
}

std::optional<VolumeInfo> AppCoordinator::volumeInfo(const std::shared_ptr<CoordinatedVolumeActor>& actor) const {
  for (const auto& [rootURL, handle] : handles_) {
    if (handle.actor == actor) {
      return handle.info;
    }
  }
  for (const auto& [rootURL, viewer] : viewerWindows_.viewers()) {
    if (viewer->volumeActor() == actor) {
      // A viewer without a recorded target cannot supply the details, so the search goes on.
      if (const VolumeInfo* volume = viewerRecords_.target(rootURL)) {
        return *volume;
      }
    }
  }
  return std::nullopt;
}

void AppCoordinator::readMountedVolumes(Reply<std::vector<VolumeInfo>> reply) {
  if (services_.mountedVolumes) {
    services_.mountedVolumes->currentVolumes(false, mainQueue(), std::move(reply));
    return;
  }
  // Posted to the main queue, so that the reply does not run inside this call.
  mainQueue().post([volumes = availableVolumes_, reply = std::move(reply)]() mutable { reply(std::move(volumes)); });
}

void AppCoordinator::resolveCLIScanRoot(const std::string& rootPath, Reply<RootResolution> reply) {
  auto context = std::make_shared<ResolutionContext>();
  context->requestedPath = rootPath;
  context->trimmedPath = std::string(trimmingTrailingSlashes(rootPath));
  context->reply = std::move(reply);
  // A root that is already open is answered at once, before the mounted volumes are read.
  if (auto active = knownVolumeInfo(context->trimmedPath)) {
    context->answer(std::move(*active));
    return;
  }
  readMountedVolumes([weak = weak_from_this(), context](std::vector<VolumeInfo> volumes) {
    const auto self = weak.lock();
    if (!self || self->isShuttingDown_) {
      return;
    }
    // The coordinator takes up the list first, because the next line moves it into the context.
    self->applyMountedVolumes(volumes);
    context->volumes = std::move(volumes);
    self->resolveAfterMounts(context);
  });
}

void AppCoordinator::resolveAfterMounts(std::shared_ptr<ResolutionContext> context) {
  if (auto volume = listedVolume(context->volumes, context->trimmedPath)) {
    context->answer(std::move(*volume));
    return;
  }
  if (!requiresAuthorizedRoots()) {
    resolveAfterAuthorization(std::move(context));
    return;
  }
  // Grants are refreshed before the lookup, so that it works on the current set.
  refreshAuthorizedRootsAndWait([weak = weak_from_this(), context] {
    const auto self = weak.lock();
    if (!self || self->isShuttingDown_) {
      return;
    }
    if (const std::optional<AuthorizedRoot> root = self->authorizedRoot(context->trimmedPath)) {
      if (const auto cached = self->authorizedRootVolumeInfoCache_.find(root->id);
          cached != self->authorizedRootVolumeInfoCache_.end() && cached->second.rootURL == root->url) {
        context->answer(cached->second);
        return;
      }
      // The lease is taken before the resolver touches the folder and stays in the context until
      // the answer. If no grant matches the path as typed, the resolution goes on without a lease,
      // since the resolved path may still match one.
      context->lease = self->services_.securityScopeAccess ? self->services_.securityScopeAccess->acquireLease(*root)
                                                           : nullptr;
      if (!context->lease) {
        context->answer(std::unexpected(CLIVolumeActionRejection::rootAccessUnavailable(context->requestedPath)));
        return;
      }
    }
    self->resolveAfterAuthorization(context);
  });
}

void AppCoordinator::resolveAfterAuthorization(std::shared_ptr<ResolutionContext> context) {
  // A relative path would name a place under the app's own working folder, never the caller's.
  if (!context->requestedPath.starts_with('/') || !services_.pathResolver) {
    // Read the path before the context moves: arguments are evaluated in no set order.
    Resolution missing{Resolution::Missing{context->trimmedPath}};
    resolveAfterClassification(std::move(context), std::move(missing));
    return;
  }
  services_.pathResolver->resolve(context->requestedPath, {}, mainQueue(),
                                  [weak = weak_from_this(), context](Resolution resolution) mutable {
                                    const auto self = weak.lock();
                                    if (self && !self->isShuttingDown_) {
                                      self->resolveAfterClassification(std::move(context), std::move(resolution));
                                    }
                                  });
}

// Repeats the lookups with the resolved path, which can differ from the typed one: a link
// /home/disk that leads to /Volumes/Disk is unknown as typed but found here if that volume is
// listed.
void AppCoordinator::resolveAfterClassification(std::shared_ptr<ResolutionContext> context, Resolution resolution) {
  const std::string resolvedPath = resolution.path();
  if (auto active = knownVolumeInfo(resolvedPath)) {
    context->answer(std::move(*active));
    return;
  }
  if (auto volume = listedVolume(context->volumes, resolvedPath)) {
    context->answer(std::move(*volume));
    return;
  }
  // Null for every result other than a directory; the branches below rely on that.
  const auto* directory = std::get_if<Resolution::Directory>(&resolution.value);
  if (requiresAuthorizedRoots()) {
    const std::optional<AuthorizedRoot> root = authorizedRoot(resolvedPath);
    if (!root) {
      context->answer(std::unexpected(directory ? CLIVolumeActionRejection::rootAuthorizationRequired(resolvedPath)
                                                : CLIVolumeActionRejection::authorizedScanRootNotFound(resolvedPath)));
      return;
    }
    // A granted root is still answered when the resolver did not report a directory, using the
    // cached details or the grant's own description.
    if (!directory) {
      context->answer(volumeInfoForAuthorizedRoot(*root));
      return;
    }
    // Passing the grant's URL gives the volume that root, which is what later lookups compare
    // before they trust the cached entry.
    VolumeInfo volume = targetVolumeInfo(directory->volume, root->url);
    authorizedRootVolumeInfoCache_.insert_or_assign(root->id, volume);
    context->answer(std::move(volume));
    return;
  }
  if (directory) {
    context->answer(targetVolumeInfo(directory->volume, std::nullopt));
  } else if (std::holds_alternative<Resolution::File>(resolution.value)) {
    context->answer(std::unexpected(CLIVolumeActionRejection::scanRootNotDirectory(resolvedPath)));
  } else {
    context->answer(std::unexpected(CLIVolumeActionRejection::scanRootNotFound(resolvedPath)));
  }
}


}  // namespace quorrel
