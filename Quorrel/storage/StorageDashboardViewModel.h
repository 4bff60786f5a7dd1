#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Quorrel/storage/LocalSnapshotPurgeService.h"
#include "Quorrel/storage/LocalSnapshotPurgeState.h"
#include "Quorrel/storage/StorageDashboardFilesystemReader.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/storage/StorageAccountingResult.h"
#include "platform/dispatch/Executor.h"
#include "platform/observation/Published.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// What the dashboard takes from its viewer, which it does not keep alive: the scanned bytes and
// coverage at the moment a refresh starts, and the viewer's rescan. Unset functions, or ones that
// answer none, stand for a viewer that is gone.
struct StorageDashboardViewerLink {
  struct Facts {
    std::int64_t scannedAllocatedBytes = 0;
    std::optional<ScanCoverageSnapshot> coverage;
  };
  std::function<std::optional<Facts>()> facts;
  std::function<void()> rescan;
};

// The storage dashboard of one viewer: each refresh samples capacity and restore points anew (the
// scan itself is never rerun), sets them against the viewer's scanned bytes and coverage, and
// publishes the accounting. Deletes and purges of restore points run on a worker, one at a time,
// each followed by a refresh. Main queue only; a reply that comes back after the model is gone
// does nothing.
class StorageDashboardViewModel : public std::enable_shared_from_this<StorageDashboardViewModel> {
 public:
  // The purge service's two operations, on the worker.
  struct PurgeOperations {
    std::function<LocalSnapshotPurgeService::Result(const std::string& rootPath, const LocalSnapshotInventory&)> purgeAll;
    std::function<LocalSnapshotPurgeService::Result(const Uuid& id, const std::string& rootPath,
                                                    const LocalSnapshotInventory&)>
        deleteSnapshot;
  };
  struct Dependencies {
    Executor& mainQueue;
    std::shared_ptr<Executor> purgeWorker;  // runs one delete or purge at a time
    std::shared_ptr<const StorageDashboardFilesystemReader> reader;
    PurgeOperations purge;
    std::function<Timestamp()> now = &currentTimestamp;
  };

  static std::shared_ptr<StorageDashboardViewModel> make(Dependencies dependencies, StorageCapacityRequest request,
                                                         StorageDashboardViewerLink viewer);
  ~StorageDashboardViewModel();
  StorageDashboardViewModel(const StorageDashboardViewModel&) = delete;
  StorageDashboardViewModel& operator=(const StorageDashboardViewModel&) = delete;

  ObjectWillChange objectWillChange;
  Published<std::optional<std::string>> selectedBandID{objectWillChange, std::nullopt};
  Published<std::optional<StorageAccountingResult>> result{objectWillChange, std::nullopt};
  Published<std::optional<LocalSnapshotInventory>> localSnapshotInventory{objectWillChange, std::nullopt};
  Published<bool> isLoading{objectWillChange, false};
  Published<std::optional<Timestamp>> sampledAt{objectWillChange, std::nullopt};
  Published<LocalSnapshotPurgeState> localSnapshotPurgeState{objectWillChange, {}};
  Published<std::optional<Uuid>> deletingSnapshotID{objectWillChange, std::nullopt};
  Published<std::optional<ScanCoverageSnapshot>> scanCoverage{objectWillChange, std::nullopt};

  const std::string& rootPath() const { return request_.rootPath; }
  // Whether the viewer's rescan may be offered: not while a scan is in progress.
  bool canRescan() const;
  void rescan() const;

  // Starts a refresh, cancelling one still running; returns at once.
  void refresh();
  void purgeLocalRestorePoints(LocalSnapshotInventory confirmedInventory);
  void deleteLocalRestorePoint(const Uuid& id, LocalSnapshotInventory confirmedInventory);

 private:
  StorageDashboardViewModel(Dependencies dependencies, StorageCapacityRequest request, StorageDashboardViewerLink viewer);
  void applySample(ScanIOResult<StorageDashboardFilesystemReader::RefreshSample> sample,
                   std::optional<StorageDashboardViewerLink::Facts> facts);
  void runMutation(std::function<LocalSnapshotPurgeService::Result()> mutation);
  void finishMutation(LocalSnapshotPurgeState outcome);

  Dependencies dependencies_;
  const StorageCapacityRequest request_;
  const StorageDashboardViewerLink viewer_;
  std::optional<std::stop_source> refreshStop_;
};

}  // namespace quorrel
