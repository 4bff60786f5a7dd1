#pragma once

#include <sys/types.h>

#include <string>

namespace quorrel {

// True when the block device is, or is a partition of, a disk whose medium the kernel calls
// removable (its "removable" attribute under /sys/dev/block/<major:minor>). False when that
// cannot be read. `sysRoot` is where sysfs is mounted.
bool isOnRemovableMedia(dev_t blockDevice, const std::string& sysRoot = "/sys");

}  // namespace quorrel
