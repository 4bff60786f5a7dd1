/*
 * Builds volume records and derives facts from them: whether live updates can work, and an
 * identity text that rests on the UUID rather than the path.
 */
#include "Quorrel/access/VolumeInfo.h"

#include <utility>

#include "platform/mounts/FileSystemTypes.h"

namespace quorrel {

VolumeInfo VolumeInfo::make(std::string rootURL, ScanRootKind rootKind, std::optional<std::string> backingVolumeURL,
                            std::string name, bool isLocal, bool isReadOnly, bool isRemovable, bool isBrowsable,
                            std::string fileSystemType, std::optional<std::string> volumeUUID) {
  // Has to run before rootURL is moved from below. A volume root backs itself; a directory root
  // without a backing volume stays without one.
  if (!backingVolumeURL && rootKind == ScanRootKind::volume) {
    backingVolumeURL = rootURL;
  }
  return VolumeInfo{
      .rootURL = std::move(rootURL),
      .rootKind = rootKind,
      .backingVolumeURL = std::move(backingVolumeURL),
      .name = std::move(name),
      .isLocal = isLocal,
      .isReadOnly = isReadOnly,
      .isRemovable = isRemovable,
      .isBrowsable = isBrowsable,
      .fileSystemType = std::move(fileSystemType),
      .volumeUUID = std::move(volumeUUID),
  };
}

const std::set<std::string, std::less<>>& VolumeInfo::networkFilesystemTypes() { return networkFileSystemTypes(); }

// Both tests must pass, so a volume flagged local still gets no live updates when its type is a
// network one.
bool VolumeInfo::supportsLiveUpdates() const { return isLocal && !isNetworkFileSystemType(fileSystemType); }

std::optional<std::string> VolumeInfo::resourceIdentity() const {
  return volumeUUID ? std::optional("volume:" + *volumeUUID) : std::nullopt;
}

}  // namespace quorrel
