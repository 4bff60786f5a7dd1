#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/fs/BlockDeviceNames.h"
#include "platform/fs/MountInfo.h"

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

// `sysRoot` is where sysfs is mounted.
MountedVolume describeMountedVolume(const MountInfo& mount, const BlockDeviceNames& deviceNames,
                                    const std::string& sysRoot = "/sys");

// The mounts that are volumes of their own, in mount-table order: a mount hidden by a later one
// at the same point is left out, and so is a mount that repeats the device of an earlier one (a
// bind mount shows part of a volume already listed).
std::vector<MountInfo> distinctVolumeMounts(std::vector<MountInfo> mounts);

}  // namespace quorrel
