#include "platform/mounts/MountedVolume.h"

#include <map>
#include <set>
#include <string_view>

#include "platform/fs/FilePath.h"
#include "platform/mounts/FileSystemTypes.h"
#include "platform/mounts/RemovableMedia.h"

namespace quorrel {

MountedVolume describeMountedVolume(const MountInfo& mount, const BlockDeviceNames& deviceNames,
                                    const std::string& sysRoot) {
  const std::optional<dev_t> device = blockDeviceOf(mount);
  std::optional<std::string> label = device ? deviceNames.label(*device) : std::nullopt;
  return MountedVolume{
      .mountPoint = mount.mountPoint,
      .fileSystemType = mount.fileSystemType,
      .name = label ? std::move(*label) : std::string(lastPathComponent(mount.mountPoint)),
      .isLocal = !isNetworkFileSystemType(mount.fileSystemType),
      .isReadOnly = mount.isReadOnly,
      .isRemovable = device && isOnRemovableMedia(*device, sysRoot),
      .isBrowsable = !isSystemMount(mount),
      .uuid = device ? deviceNames.uuid(*device) : std::nullopt,
  };
}

std::vector<MountInfo> distinctVolumeMounts(std::vector<MountInfo> mounts) {
  // The last mount at a point is the one in sight there.
  std::map<std::string_view, std::size_t> lastMountAt;
  for (std::size_t index = 0; index < mounts.size(); ++index) {
    lastMountAt[mounts[index].mountPoint] = index;
  }
  std::vector<MountInfo> distinct;
  std::set<std::uint64_t> devices;
  for (std::size_t index = 0; index < mounts.size(); ++index) {
    if (lastMountAt[mounts[index].mountPoint] == index && devices.insert(mounts[index].device).second) {
      distinct.push_back(mounts[index]);
    }
  }
  return distinct;
}

}  // namespace quorrel
