/*
 * Compares the open scans with a list of mounted volumes and releases those whose volume was
 * replaced or has gone. Both handlers gather the affected roots first and release them afterwards,
 * so a release cannot disturb a map that is being walked. Roots held through a grant are left out
 * of the replacement check and handled separately on ejection. After waking, the live local
 * handles check their roots again.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {
// A volume without a UUID has no identity, so it cannot be recognised as replaced.
std::optional<std::string> AppCoordinator::volumeIdentity(const VolumeInfo& volume) {
  return volume.volumeUUID ? std::optional("volume:" + *volume.volumeUUID) : std::nullopt;
}

std::optional<VolumeInfo> AppCoordinator::mountedVolume(const VolumeInfo& volume,
                                                        const std::vector<VolumeInfo>& mounted) const {
  // A folder is judged by the volume it lies on: /Volumes/USB/Photos with the backing volume
  // /Volumes/USB counts as mounted when /Volumes/USB is listed.
  const std::string wanted = canonicalRootPath(volume.backingVolumeURL.value_or(volume.rootURL));
  const auto found = std::ranges::find_if(
      mounted, [&](const VolumeInfo& listed) { return canonicalRootPath(listed.rootURL) == wanted; });
  return found != mounted.end() ? std::optional(*found) : std::nullopt;
}

bool AppCoordinator::isVolumeStillMounted(const VolumeInfo& volume, const std::vector<VolumeInfo>& mounted) const {
  if (mountedVolume(volume, mounted)) {
    return true;
  }
  // An empty list says nothing about folders on the system disk, which is always there.
  if (mounted.empty()) {
    return volume.rootKind == ScanRootKind::directory;
  }
  // With a list that is not empty, an unlisted folder passes only if it names no backing volume.
  return volume.rootKind == ScanRootKind::directory && !volume.backingVolumeURL;
}

void AppCoordinator::handleReplacedMounts(const std::vector<VolumeInfo>& volumes) {
  // A set, because a root can have both a handle and a viewer and should be released once.
  std::set<std::string> replaced;
  for (const auto& [rootURL, handle] : handles_) {
    const std::optional<std::string> identity = volumeIdentity(handle.info);
    if (handleAuthorizedRootIDs_.contains(rootURL) || !identity) {
      continue;
    }
    const std::optional<VolumeInfo> mounted = mountedVolume(handle.info, volumes);
    const std::optional<std::string> now = mounted ? volumeIdentity(*mounted) : std::nullopt;
    // A volume that is not listed gives no identity here and is no replacement; its absence is a
    // matter for handleEjectedVolumes.
    if (now && now != identity) {
      replaced.insert(rootURL);
    }
  }
  for (const auto& [rootURL, recorded] : viewerRecords_.resourceIdentities()) {
    const VolumeInfo* target = viewerRecords_.target(rootURL);
    if (viewerRecords_.grantIDs().contains(rootURL) || target == nullptr) {
      continue;
    }
    const std::optional<VolumeInfo> mounted = mountedVolume(*target, volumes);
    std::optional<std::string> now = mounted ? volumeIdentity(*mounted) : std::nullopt;
    // A folder whose volume gives no identity in the list is compared through the one in its own
    // target.
    if (!now && target->rootKind == ScanRootKind::directory) {
      now = volumeIdentity(*target);
    }
    if (now && now != recorded) {
      replaced.insert(rootURL);
    }
  }
  for (const std::string& rootURL : replaced) {
    releaseScan(rootURL, std::string(replacedMountReason), false, false);
  }
}

void AppCoordinator::handleEjectedVolumes(const std::vector<VolumeInfo>& volumes) {
  std::vector<std::string> ejected;
  for (const auto& [rootURL, handle] : handles_) {
    if (!handleAuthorizedRootIDs_.contains(rootURL) && !isVolumeStillMounted(handle.info, volumes)) {
      ejected.push_back(rootURL);
    }
  }
  for (const std::string& rootURL : ejected) {
    releaseScan(rootURL, std::string(volumeEjectedReason), false, true);
  }
  // Viewers are read only after the handles' scans were released, so this pass works on what is
  // left. A viewer without a recorded target counts as ejected.
  ejected.clear();
  for (const auto& [rootURL, viewer] : viewerWindows_.viewers()) {
    const VolumeInfo* target = viewerRecords_.target(rootURL);
    if (!viewerRecords_.grantIDs().contains(rootURL) && (target == nullptr || !isVolumeStillMounted(*target, volumes))) {
      ejected.push_back(rootURL);
    }
  }
  for (const std::string& rootURL : ejected) {
    releaseScan(rootURL, std::string(volumeEjectedReason), false, true);
  }

  // Granted roots keep their viewer, so that the user sees what went away.
  std::vector<std::pair<std::string, AuthorizedRoot::ID>> granted;
  for (const auto& [rootURL, id] : handleAuthorizedRootIDs_) {
    if (const auto handle = handles_.find(rootURL);
        handle != handles_.end() && !isVolumeStillMounted(handle->second.info, volumes)) {
      granted.emplace_back(rootURL, id);
    }
  }
  for (const auto& [rootURL, id] : viewerRecords_.grantIDs()) {
    // A root already gathered through its handle is not added again, so its failure is recorded
    // once.
    const bool listed = std::ranges::find(granted, rootURL, &std::pair<std::string, AuthorizedRoot::ID>::first) !=
                        granted.end();
    if (const VolumeInfo* target = viewerRecords_.target(rootURL);
        !listed && target != nullptr && !isVolumeStillMounted(*target, volumes)) {
      granted.emplace_back(rootURL, id);
    }
  }
  for (const auto& [rootURL, id] : granted) {
    if (services_.authorizedRootStore) {
      services_.authorizedRootStore->recordAccessFailure(id, FilesystemAccessError::unavailable);
    }
    releaseScan(rootURL, std::string(ejectedVolumeReason), true, true);
  }
  // One refresh after the loop covers all the failures recorded in it.
  if (!granted.empty()) {
    refreshAuthorizedRoots();
  }
}

void AppCoordinator::handleDidWake() {
  for (const auto& [rootURL, handle] : handles_) {
    if (handle.tier == VolumeTier::liveLocal) {
      handle.actor->checkRootAvailability(mainQueue(), [] {});
    }
  }
}

}  // namespace quorrel
