#include "Quorrel/viewerwindow/ViewerFilesystemReader.h"

#include <sys/statvfs.h>

#include <limits>
#include <utility>

namespace quorrel {
namespace {

std::optional<std::int64_t> capacityBytes(std::uint64_t blocks, std::uint64_t blockSize) {
  if (blockSize != 0 && blocks > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / blockSize) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(blocks * blockSize);
}

StorageAccountingScanScope scanScopeOf(const std::optional<ScanRootKind>& kind) {
  if (!kind) {
    return StorageAccountingScanScope::unknown;
  }
  return *kind == ScanRootKind::volume ? StorageAccountingScanScope::wholeVolume : StorageAccountingScanScope::subtree;
}

}  // namespace

StorageCapacityObservation ViewerFilesystemReader::readCapacityFromStatvfs(const CapacityRequest& request,
                                                                           const ScanIOControl& control) {
  StorageCapacityObservation observation;
  observation.scanScope = scanScopeOf(request.rootKind);
  const std::string& path = request.capacityRootPath.empty() ? request.rootPath : request.capacityRootPath;
  struct statvfs figures{};
  if (!control.active() || ::statvfs(path.c_str(), &figures) != 0) {
    return observation;
  }
  observation.totalCapacityBytes = capacityBytes(figures.f_blocks, figures.f_frsize);
  // Linux reports one free figure for ordinary users; it stands for every kind of use.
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
