#include "Quorrel/storage/StorageDashboardFilesystemReader.h"

#include "Quorrel/diagnostics/OperatingSystemCompatibilityReport.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/storage/LocalSnapshotInventoryReader.h"
#include "platform/bundle/BundleInfo.h"

namespace quorrel {

StorageDashboardFilesystemReader::StorageDashboardFilesystemReader(std::shared_ptr<ScanIOBroker> broker,
                                                                   CapacityRead capacityRead,
                                                                   LocalSnapshotRead localSnapshotRead)
    : broker_(std::move(broker)),
      capacityRead_(std::move(capacityRead)),
      localSnapshotRead_(std::move(localSnapshotRead)) {}

std::shared_ptr<StorageDashboardFilesystemReader> StorageDashboardFilesystemReader::make(
    LocalSnapshotRead localSnapshotRead, Clock& clock) {
  return std::make_shared<StorageDashboardFilesystemReader>(
      std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(deadlineSeconds), clock),
      [](const StorageCapacityRequest& request, const ScanIOControl& control) {
        return readVolumeCapacity(request, control);
      },
      std::move(localSnapshotRead));
}

StorageDashboardFilesystemReader::RefreshSample StorageDashboardFilesystemReader::sampleWith(
    const StorageCapacityRequest& request, const ScanIOControl& control, const CapacityRead& capacityRead,
    const LocalSnapshotRead& localSnapshotRead) {
  StorageCapacityObservation capacity = capacityRead(request, control);
  if (!control.active()) {
    return {{}, {{}, std::string(evidenceUnavailableProblem)}};
  }
  return {std::move(capacity), localSnapshotRead(request.rootPath, control)};
}

LocalSnapshotInventory StorageDashboardFilesystemReader::readDashboardLocalSnapshots(const std::string& rootPath,
                                                                                  bool appStoreEdition,
                                                                                  bool mutationAvailable) {
  const SnapshotDiscoveryPolicy policy{
      .readOnlyMode = isReadOnlyModeEnabled(),
      .backupInProgress = false,
      .appStoreEdition = appStoreEdition,
      .testedOperatingSystem = OperatingSystemCompatibilityReport::load(BundleInfo::main()).isCurrentSystemTested(),
      .mutationAvailable = mutationAvailable,
  };
  const LocalSnapshotInventoryReader reader(std::make_shared<const ProcessLocalSnapshotCommandRunner>());
  return reader.read(rootPath, policy);
}

void StorageDashboardFilesystemReader::sample(StorageCapacityRequest request, std::stop_token stop,
                                              Executor& replyQueue,
                                              std::move_only_function<void(ScanIOResult<RefreshSample>)> reply) const {
  broker_->performThen(
      std::move(stop),
      [request = std::move(request), capacityRead = capacityRead_,
       localSnapshotRead = localSnapshotRead_](const ScanIOControl& control) {
        return sampleWith(request, control, capacityRead, localSnapshotRead);
      },
      replyQueue, std::move(reply));
}

}  // namespace quorrel
