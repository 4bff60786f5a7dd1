#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

#include "platform/fs/MountInfo.h"

namespace quorrel {

// The names udev gives block devices: their file-system UUIDs (/dev/disk/by-uuid) and labels
// (/dev/disk/by-label), read once and then looked up by device number. Reading lists two small
// directories and touches no mounted file system, so it never hangs on one.
class BlockDeviceNames {
 public:
  static constexpr const char* kUUIDDirectory = "/dev/disk/by-uuid";
  static constexpr const char* kLabelDirectory = "/dev/disk/by-label";

  // A missing or unreadable directory gives no names of its kind.
  static BlockDeviceNames read(const std::string& uuidDirectory = kUUIDDirectory,
                               const std::string& labelDirectory = kLabelDirectory);

  std::optional<std::string> uuid(dev_t blockDevice) const;
  // Labels are decoded from udev's escapes ("My\x20Disk" is "My Disk").
  std::optional<std::string> label(dev_t blockDevice) const;

 private:
  std::map<dev_t, std::string> uuids_;
  std::map<dev_t, std::string> labels_;
};

// The block device a mount's file system lives on: the device its source names (Btrfs and
// device-mapper mounts report a different, anonymous number of their own), else the mount's
// device when it is a real one; nothing for tmpfs, network and other device-less file systems.
std::optional<dev_t> blockDeviceOf(const MountInfo& mount);

}  // namespace quorrel
