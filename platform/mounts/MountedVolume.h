#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/fs/BlockDeviceNames.h"
#include "platform/fs/MountInfo.h"
#include "platform/mounts/VolumeVisibility.h"

namespace quorrel {

// What the system says about one mounted file system, as a place to scan. Everything comes from
// the mount table, /dev/disk and /sys: describing a volume never touches the volume itself, so a
// dead network server cannot stall it.
struct MountedVolume {
  std::string mountPoint;
  std::string fileSystemType;
  std::string name;               // the file system's label, else the mount point's last name
  bool isLocal = true;            // not served from another machine
  bool isReadOnly = false;
  bool isRemovable = false;       // on a disk whose medium can be taken out
  bool isBrowsable = true;        // a place for users' files, not a system or pseudo mount
  std::optional<std::string> uuid;

  friend bool operator==(const MountedVolume&, const MountedVolume&) = default;
};

// `isBrowsable` is what VolumeVisibility says of the mount; `sysRoot` is where sysfs is mounted.
MountedVolume describeMountedVolume(const MountInfo& mount, bool isBrowsable, const BlockDeviceNames& deviceNames,
                                    const std::string& sysRoot = "/sys");

// The mounts that are volumes of their own: a mount covered by a later one at the same point is
// left out, and of the mounts that share a device (a bind mount shows part of a volume already
// mounted) only one is kept, the first browsable one, else the first. In a stable order: the root
// file system first, then the mount table's order, so that a volume mounted later comes after
// those already listed.
std::vector<MountInfo> distinctVolumeMounts(std::vector<MountInfo> mounts, const VolumeVisibility& visibility);

}  // namespace quorrel
