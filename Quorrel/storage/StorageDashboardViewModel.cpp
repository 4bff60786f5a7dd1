#include "Quorrel/storage/StorageDashboardViewModel.h"

#include "core/coverage/storage/StorageAccountingCalculator.h"
#include "core/coverage/storage/StorageAccountingScanCoverageFacts.h"

namespace quorrel {

std::shared_ptr<StorageDashboardViewModel> StorageDashboardViewModel::make(Dependencies dependencies,
                                                                           StorageCapacityRequest request,
                                                                           StorageDashboardViewerLink viewer) {
  return std::shared_ptr<StorageDashboardViewModel>(
      new StorageDashboardViewModel(std::move(dependencies), std::move(request), std::move(viewer)));
}

StorageDashboardViewModel::StorageDashboardViewModel(Dependencies dependencies, StorageCapacityRequest request,
                                                     StorageDashboardViewerLink viewer)
    : dependencies_(std::move(dependencies)), request_(std::move(request)), viewer_(std::move(viewer)) {}

StorageDashboardViewModel::~StorageDashboardViewModel() {
  if (refreshStop_) {
    refreshStop_->request_stop();
  }
}

bool StorageDashboardViewModel::canRescan() const {
  return !scanCoverage->has_value() || (*scanCoverage)->outcome() != ScanCoverageOutcome::inProgress;
}

void StorageDashboardViewModel::rescan() const {
  if (viewer_.rescan) {
    viewer_.rescan();
  }
}

void StorageDashboardViewModel::refresh() {
  if (refreshStop_) {
    refreshStop_->request_stop();
  }
  refreshStop_.emplace();
  isLoading = true;
  std::optional<StorageDashboardViewerLink::Facts> facts = viewer_.facts ? viewer_.facts() : std::nullopt;
  const std::stop_token stop = refreshStop_->get_token();
  dependencies_.reader->sample(
      request_, stop, dependencies_.mainQueue,
      [weak = weak_from_this(), stop, facts = std::move(facts)](
          ScanIOResult<StorageDashboardFilesystemReader::RefreshSample> sample) mutable {
        const auto self = weak.lock();
        // A superseded refresh leaves everything, the loading flag too, to the one that replaced it.
        if (!self || stop.stop_requested()) {
          return;
        }
        self->applySample(std::move(sample), std::move(facts));
      });
}

void StorageDashboardViewModel::applySample(ScanIOResult<StorageDashboardFilesystemReader::RefreshSample> sample,
                                            std::optional<StorageDashboardViewerLink::Facts> facts) {
  refreshStop_.reset();
  if (!sample.hasValue()) {
    isLoading = false;  // timed out, cancelled or refused: the last accounting stays
    return;
  }
  StorageDashboardFilesystemReader::RefreshSample& reading = sample.value();
  std::optional<ScanCoverageSnapshot> coverage = facts ? std::move(facts->coverage) : std::nullopt;
  StorageAccountingInput input;
  input.totalCapacityBytes = reading.capacity.totalCapacityBytes;
  input.basicAvailableCapacityBytes = reading.capacity.basicAvailableCapacityBytes;
  input.importantUsageAvailableCapacityBytes = reading.capacity.importantUsageAvailableCapacityBytes;
  input.opportunisticUsageAvailableCapacityBytes = reading.capacity.opportunisticUsageAvailableCapacityBytes;
  input.indexedAllocatedBytes = facts ? std::optional(facts->scannedAllocatedBytes) : std::nullopt;
  input.scanCoverage =
      StorageAccountingScanCoverageFacts::make(reading.capacity.scanScope, coverage ? &*coverage : nullptr);
  result = StorageAccountingCalculator::calculate(input);
  scanCoverage = std::move(coverage);
  localSnapshotInventory = std::move(reading.localSnapshots);
  sampledAt = dependencies_.now();
  isLoading = false;
}

void StorageDashboardViewModel::purgeLocalRestorePoints(LocalSnapshotInventory confirmedInventory) {
  if (localSnapshotPurgeState->isRunning() || !dependencies_.purge.purgeAll) {
    return;
  }
  runMutation([purgeAll = dependencies_.purge.purgeAll, rootPath = request_.rootPath,
               inventory = std::move(confirmedInventory)] { return purgeAll(rootPath, inventory); });
}

void StorageDashboardViewModel::deleteLocalRestorePoint(const Uuid& id, LocalSnapshotInventory confirmedInventory) {
  if (localSnapshotPurgeState->isRunning() || deletingSnapshotID->has_value() || !dependencies_.purge.deleteSnapshot) {
    return;
  }
  deletingSnapshotID = id;
  runMutation([deleteSnapshot = dependencies_.purge.deleteSnapshot, id, rootPath = request_.rootPath,
               inventory = std::move(confirmedInventory)] { return deleteSnapshot(id, rootPath, inventory); });
}

void StorageDashboardViewModel::runMutation(std::function<LocalSnapshotPurgeService::Result()> mutation) {
  localSnapshotPurgeState = LocalSnapshotPurgeState{LocalSnapshotPurgeState::Running{}};
  dependencies_.purgeWorker->post([mutation = std::move(mutation), weak = weak_from_this(),
                                   &mainQueue = dependencies_.mainQueue] {
    LocalSnapshotPurgeState outcome;
    try {
      const LocalSnapshotPurgeService::Result answer = mutation();
      if (answer) {
        outcome.value = *answer;
      } else {
        outcome.value = answer.error();
      }
    } catch (const std::exception&) {
      outcome.value = LocalSnapshotPurgeError::of(LocalSnapshotPurgeErrorCode::commandFailed);
    }
    mainQueue.post([weak, outcome = std::move(outcome)] {
      if (const auto self = weak.lock()) {
        self->finishMutation(outcome);
      }
    });
  });
}

void StorageDashboardViewModel::finishMutation(LocalSnapshotPurgeState outcome) {
  deletingSnapshotID = std::nullopt;
  localSnapshotPurgeState = std::move(outcome);
  refresh();
}

}  // namespace quorrel
