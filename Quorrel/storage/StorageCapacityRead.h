#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Quorrel/storage/StorageCapacityObservation.h"
#include "core/coverage/ScanRootKind.h"
#include "core/scanner/ScanIOControl.h"
#include "platform/fs/VolumeSpace.h"

namespace quorrel {

// What the capacity of a scan root's volume is read for.
struct StorageCapacityRequest {
  std::string rootPath;
  std::string capacityRootPath;  // whose volume is measured; empty: the root's
  std::optional<ScanRootKind> rootKind;  // none: unknown

  friend bool operator==(const StorageCapacityRequest&, const StorageCapacityRequest&) = default;
};

// The file-system calls the read makes, replaceable so a test can stage any disk.
struct StorageCapacityProbes {
  std::function<std::optional<FileSystemSpaceReading>(const std::string& path)> fileSystem;  // statfs
  std::function<std::optional<dev_t>(const std::string& path)> device;                 // stat's st_dev
  // The path itself as its file system standardises it, and the mount point of its volume.
  std::function<std::optional<std::string>(const std::string& path)> standardizedPath;
  std::function<std::optional<std::string>(const std::string& path)> volumePath;
  std::function<std::optional<std::string>(const std::string& path)> fileSystemType;  // "ext4", ...

  static StorageCapacityProbes system();
};

// The capacity of the volume holding the request's capacity root (else its root). Blocking: run
// it on a broker worker. Unavailable (no figures, scope unknown) when either path cannot be
// measured, when they lie on different file systems (statfs identity or device differ), or when
// `control` stops being active, and when the file system's figures are unusable (VolumeSpace::of).
// Total capacity is the volume's used + available space, so blocks reserved for root count as
// neither used nor free. Linux frees nothing on demand, so important-usage space is the ordinary
// available space (nothing purgeable) and there is no opportunistic figure. Files share no blocks
// only on a file system known to keep them apart (keepsEachFilesBlocksApart).
StorageCapacityObservation readVolumeCapacity(const StorageCapacityRequest& request, const ScanIOControl& control,
                                              const StorageCapacityProbes& probes = StorageCapacityProbes::system());

}  // namespace quorrel
