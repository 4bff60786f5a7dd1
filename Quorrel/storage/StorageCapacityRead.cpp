#include "Quorrel/storage/StorageCapacityRead.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/fs/MountInfo.h"
#include "platform/mounts/FileSystemTypes.h"

namespace quorrel {
namespace {

StorageAccountingScanScope capacityReadScope(const StorageCapacityRequest& request, const std::string& capacityPath,
                                             const StorageCapacityProbes& probes) {
  if (request.rootKind) {
    return *request.rootKind == ScanRootKind::volume ? StorageAccountingScanScope::wholeVolume
                                                     : StorageAccountingScanScope::subtree;
  }
  const std::optional<std::string> volume = probes.volumePath(capacityPath);
  const std::optional<std::string> root = probes.standardizedPath(request.rootPath);
  if (!volume || !root) {
    return StorageAccountingScanScope::unknown;
  }
  return *root == *volume ? StorageAccountingScanScope::wholeVolume : StorageAccountingScanScope::subtree;
}

}  // namespace

StorageCapacityProbes StorageCapacityProbes::system() {
  StorageCapacityProbes probes;
  probes.fileSystem = [](const std::string& path) -> std::optional<FileSystemSpaceReading> {
    auto reading = readFileSystemSpace(path);
    return reading ? std::optional(*reading) : std::nullopt;
  };
  probes.device = [](const std::string& path) -> std::optional<dev_t> {
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) {
      return std::nullopt;
    }
    return status.st_dev;
  };
  probes.standardizedPath = [](const std::string& path) -> std::optional<std::string> {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? std::nullopt : std::optional(canonical.string());
  };
  auto mountOf = [standardized = probes.standardizedPath](const std::string& path) -> std::optional<MountInfo> {
    const std::optional<std::string> canonical = standardized(path);
    if (!canonical) {
      return std::nullopt;
    }
    auto mount = mountContaining(*canonical);
    return mount ? std::optional(std::move(*mount)) : std::nullopt;
  };
  probes.volumePath = [mountOf](const std::string& path) -> std::optional<std::string> {
    const std::optional<MountInfo> mount = mountOf(path);
    return mount ? std::optional(mount->mountPoint) : std::nullopt;
  };
  probes.fileSystemType = [mountOf](const std::string& path) -> std::optional<std::string> {
    const std::optional<MountInfo> mount = mountOf(path);
    return mount ? std::optional(mount->fileSystemType) : std::nullopt;
  };
  return probes;
}

StorageCapacityObservation readVolumeCapacity(const StorageCapacityRequest& request, const ScanIOControl& control,
                                              const StorageCapacityProbes& probes) {
  const StorageCapacityObservation unavailable;
  const std::string& capacityPath = request.capacityRootPath.empty() ? request.rootPath : request.capacityRootPath;
  if (!control.active()) {
    return unavailable;
  }
  const auto root = probes.fileSystem(request.rootPath);
  if (!root || !control.active()) {
    return unavailable;
  }
  const auto capacity = probes.fileSystem(capacityPath);
  if (!capacity) {
    return unavailable;
  }
  // Figures of another file system than the root's would describe another disk.
  const std::optional<dev_t> rootDevice = probes.device(request.rootPath);
  if (root->identity != capacity->identity || !rootDevice || rootDevice != probes.device(capacityPath) ||
      !control.active()) {
    return unavailable;
  }
  const std::optional<VolumeSpace> space = VolumeSpace::of(capacity->counts);
  if (!space) {
    return unavailable;
  }
  StorageCapacityObservation observation;
  observation.totalCapacityBytes = space->capacityBytes;
  observation.basicAvailableCapacityBytes = space->availableBytes;
  observation.importantUsageAvailableCapacityBytes = space->availableBytes;
  observation.scanScope = capacityReadScope(request, capacityPath, probes);
  const std::optional<std::string> type = probes.fileSystemType(capacityPath);
  observation.filesMayShareBlocks = !type || !keepsEachFilesBlocksApart(*type);
  if (!control.active()) {
    return unavailable;
  }
  return observation;
}

}  // namespace quorrel
