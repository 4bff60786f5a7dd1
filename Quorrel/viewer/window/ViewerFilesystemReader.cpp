/*
 * Hands each blocking read to its own broker as a job, passing the stop token, the reply queue and
 * the reply along untouched.
 */
#include "Quorrel/viewer/window/ViewerFilesystemReader.h"

#include <utility>

namespace quorrel {

void ViewerFilesystemReader::readCapacity(
    CapacityRequest request, std::stop_token stop, Executor& replyQueue,
    std::move_only_function<void(ScanIOResult<StorageCapacityObservation>)> reply) const {
  // The job owns copies of the read function and the request, so once handed over it uses nothing
  // of this reader or of the caller's arguments.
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
