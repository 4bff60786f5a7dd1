#pragma once

#include <cstdint>
#include <optional>

#include "core/coverage/storage/StorageAccountingScanScope.h"

namespace quorrel {

// One reading of the capacity of the volume holding a scan root, and how much of that volume the
// scan covers. A capacity the system does not report is absent.
struct StorageCapacityObservation {
  std::optional<std::int64_t> totalCapacityBytes;
  std::optional<std::int64_t> basicAvailableCapacityBytes;
  std::optional<std::int64_t> importantUsageAvailableCapacityBytes;
  std::optional<std::int64_t> opportunisticUsageAvailableCapacityBytes;
  StorageAccountingScanScope scanScope = StorageAccountingScanScope::unknown;
  // False where the file system gives every file blocks of its own (ext4, vfat, ...), so that the
  // sum of the files' allocations is the space they use; true where it may not (reflinks, clones,
  // compression) or is unknown.
  bool filesMayShareBlocks = true;

  friend bool operator==(const StorageCapacityObservation&, const StorageCapacityObservation&) = default;
};

}  // namespace quorrel
