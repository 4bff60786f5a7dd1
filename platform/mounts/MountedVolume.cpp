/*
 * Describes a mount as a volume and picks which mounts of a table stand for volumes. The selection
 * goes over the table twice, first to find the last mount at each point, then to choose one mount
 * per device, and finally puts the choices back in table order behind the root.
 */
#include "platform/mounts/MountedVolume.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "platform/fs/FilePath.h"
#include "platform/mounts/FileSystemTypes.h"
#include "platform/mounts/RemovableMedia.h"

namespace quorrel {

MountedVolume describeMountedVolume(const MountInfo& mount, bool isBrowsable, const BlockDeviceNames& deviceNames,
                                    const std::string& sysRoot) {
  // A mount without a block device gets no label or UUID and is not removable; its name then comes
  // from the mount point.
  const std::optional<dev_t> device = blockDeviceOf(mount);
  std::optional<std::string> label = device ? deviceNames.label(*device) : std::nullopt;
  return MountedVolume{
      .mountPoint = mount.mountPoint,
      .fileSystemType = mount.fileSystemType,
      .name = label ? std::move(*label) : std::string(lastPathComponent(mount.mountPoint)),
      .isLocal = !isNetworkFileSystemType(mount.fileSystemType),
      .isReadOnly = mount.isReadOnly,
      .isRemovable = device && isOnRemovableMedia(*device, sysRoot),
      .isBrowsable = isBrowsable,
      .uuid = device ? deviceNames.uuid(*device) : std::nullopt,
  };
}

std::vector<MountInfo> distinctVolumeMounts(std::vector<MountInfo> mounts, const VolumeVisibility& visibility) {
  // The last mount at a point is the one in sight there.
  std::map<std::string_view, std::size_t> lastMountAt;
  for (std::size_t index = 0; index < mounts.size(); ++index) {
    // The keys are views of the strings in `mounts`, so those must stay untouched until the last
    // lookup; they are moved out only in the final loop.
    lastMountAt[mounts[index].mountPoint] = index;
  }
  // Per device, the mount that stands for it: the root, else the first browsable, else the first.
  struct Choice {
    std::size_t index;
    int rank;
  };
  const auto rankOf = [&](const MountInfo& mount) {
    return mount.mountPoint == "/" ? 0 : visibility.isBrowsable(mount) ? 1 : 2;
  };
  std::map<std::uint64_t, Choice> chosen;
  for (std::size_t index = 0; index < mounts.size(); ++index) {
    if (lastMountAt[mounts[index].mountPoint] != index) {
      continue;
    }
    const int rank = rankOf(mounts[index]);
    const auto [found, added] = chosen.try_emplace(mounts[index].device, Choice{index, rank});
    // Strictly lower, so the earlier of two equals stays: ranks 2, 1, 1 in table order for one
    // device leave the second mount chosen.
    if (!added && rank < found->second.rank) {
      found->second = {index, rank};
    }
  }
  std::vector<std::size_t> order;
  for (const auto& [device, choice] : chosen) {
    order.push_back(choice.index);
  }
  // `chosen` is ordered by device number, so the indexes need sorting: devices 5 and 9 chosen at
  // indexes 3 and 1 give 3, 1, which becomes 1, 3.
  std::ranges::sort(order);
  std::ranges::stable_partition(order, [&](std::size_t index) { return mounts[index].mountPoint == "/"; });
  std::vector<MountInfo> distinct;
  distinct.reserve(order.size());
  for (const std::size_t index : order) {
    distinct.push_back(std::move(mounts[index]));
  }
  return distinct;
}

}  // namespace quorrel
