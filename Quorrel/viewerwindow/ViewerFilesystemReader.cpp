#include "Quorrel/viewerwindow/ViewerFilesystemReader.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <limits>
#include <utility>

#include "platform/fs/MountInfo.h"

namespace quorrel {
namespace {

std::optional<std::int64_t> capacityBytes(std::uint64_t blocks, std::uint64_t blockSize) {
  if (blockSize != 0 && blocks > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / blockSize) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(blocks * blockSize);
}

// Without a known root kind, the scan covers the whole volume exactly when its root is the
// mount point of its file system; unknown when the mount table cannot say.
StorageAccountingScanScope scanScopeOf(const std::optional<ScanRootKind>& kind, const std::string& rootPath) {
  if (kind) {
    return *kind == ScanRootKind::volume ? StorageAccountingScanScope::wholeVolume : StorageAccountingScanScope::subtree;
  }
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(rootPath, error);
  if (error) {
    return StorageAccountingScanScope::unknown;
  }
  const auto mount = mountContaining(canonical.string());
  if (!mount) {
    return StorageAccountingScanScope::unknown;
  }
  return mount->mountPoint == canonical.string() ? StorageAccountingScanScope::wholeVolume
                                                 : StorageAccountingScanScope::subtree;
}

std::optional<dev_t> capacityPathDevice(const std::string& path) {
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return status.st_dev;
}

}  // namespace

StorageCapacityObservation ViewerFilesystemReader::readCapacityFromStatvfs(const CapacityRequest& request,
                                                                           const ScanIOControl& control) {
  StorageCapacityObservation observation;
  const std::string& path = request.capacityRootPath.empty() ? request.rootPath : request.capacityRootPath;
  // Figures of another file system than the root's would describe the wrong disk.
  const std::optional<dev_t> rootDevice = capacityPathDevice(request.rootPath);
  if (!control.active() || !rootDevice || rootDevice != capacityPathDevice(path)) {
    return observation;
  }
  struct statvfs figures{};
  if (!control.active() || ::statvfs(path.c_str(), &figures) != 0) {
    return observation;
  }
  observation.scanScope = scanScopeOf(request.rootKind, request.rootPath);
  observation.totalCapacityBytes = capacityBytes(figures.f_blocks, figures.f_frsize);
  // Linux reports one free figure for ordinary users and frees nothing on demand (nothing is
  // purgeable), so it stands for every kind of use.
  const auto available = capacityBytes(figures.f_bavail, figures.f_frsize);
  observation.basicAvailableCapacityBytes = available;
  observation.importantUsageAvailableCapacityBytes = available;
  observation.opportunisticUsageAvailableCapacityBytes = available;
  return observation;
}

void ViewerFilesystemReader::readCapacity(
    CapacityRequest request, std::stop_token stop, Executor& replyQueue,
    std::move_only_function<void(ScanIOResult<StorageCapacityObservation>)> reply) const {
  capacityBroker->performThen(
      std::move(stop),
      [read = capacityRead, request = std::move(request)](const ScanIOControl& control) { return read(request, control); },
      replyQueue, std::move(reply));
}

void ViewerFilesystemReader::readRootIdentity(
    std::string rootPath, std::stop_token stop, Executor& replyQueue,
    std::move_only_function<void(ScanIOResult<std::optional<BaselineStore::RootIdentity>>)> reply) const {
  rootIdentityBroker->performThen(
      std::move(stop),
      [read = rootIdentityRead, rootPath = std::move(rootPath)](const ScanIOControl& control) {
        return read(rootPath, control);
      },
      replyQueue, std::move(reply));
}

}  // namespace quorrel
