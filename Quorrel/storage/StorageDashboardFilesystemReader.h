#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "Quorrel/storage/StorageCapacityRead.h"
#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// Samples what the storage dashboard reads from disk, capacity then restore points, as one
// operation of its own broker under a 10-second deadline, answering on the caller's queue.
class StorageDashboardFilesystemReader {
 public:
  struct RefreshSample {
    StorageCapacityObservation capacity;
    LocalSnapshotInventory localSnapshots;
    friend bool operator==(const RefreshSample&, const RefreshSample&) = default;
  };
  using CapacityRead = std::function<StorageCapacityObservation(const StorageCapacityRequest&, const ScanIOControl&)>;
  using LocalSnapshotRead = std::function<LocalSnapshotInventory(const std::string& rootPath, const ScanIOControl&)>;

  static constexpr double deadlineSeconds = 10.0;
  static constexpr std::string_view evidenceUnavailableProblem = "Local restore-point evidence is unavailable.";

  StorageDashboardFilesystemReader(std::shared_ptr<ScanIOBroker> broker, CapacityRead capacityRead,
                                   LocalSnapshotRead localSnapshotRead);
  // A reader on a new broker with the system's capacity read.
  static std::shared_ptr<StorageDashboardFilesystemReader> make(LocalSnapshotRead localSnapshotRead,
                                                                Clock& clock = Clock::system());

  // The operation itself: once the control has gone inactive after the capacity read, the
  // capacity is dropped and the restore points are not read.
  static RefreshSample sampleWith(const StorageCapacityRequest& request, const ScanIOControl& control,
                                  const CapacityRead& capacityRead, const LocalSnapshotRead& localSnapshotRead);

  // The restore points of the app, read with the current settings and build: Read-Only Mode, the
  // tested-system report, and what the distribution allows (the caller knows its distribution).
  static LocalSnapshotInventory readDashboardLocalSnapshots(const std::string& rootPath, bool appStoreEdition,
                                                            bool mutationAvailable);

  // Answers on `replyQueue` with the sample, or timed out, cancelled, or refused while busy.
  void sample(StorageCapacityRequest request, std::stop_token stop, Executor& replyQueue,
              std::move_only_function<void(ScanIOResult<RefreshSample>)> reply) const;

 private:
  std::shared_ptr<ScanIOBroker> broker_;
  CapacityRead capacityRead_;
  LocalSnapshotRead localSnapshotRead_;
};

}  // namespace quorrel
