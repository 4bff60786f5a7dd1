#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "Quorrel/storage/LocalSnapshotCommandRunner.h"
#include "Quorrel/storage/LocalSnapshotPurgeError.h"
#include "Quorrel/storage/LocalSnapshotToolPaths.h"
#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The only code that removes local restore points. It acts only on what was positively identified
// and confirmed: it re-reads the inventory and compares it field by field just before the delete
// command, requires the backup tool to report itself idle twice, refuses in Read-Only Mode, in the
// app-store build and on an untested system, and reports success only once a fresh reading
// confirms it. Keeps no state between calls; each call blocks for seconds to minutes, so it runs
// on a worker thread.
class LocalSnapshotPurgeService {
 public:
  using InventoryReader = std::function<LocalSnapshotInventory(const std::string& rootPath)>;
  using Flag = std::function<bool()>;

  struct Providers {
    InventoryReader inventoryReader;  // read with the read-only policy: identities only
    Flag readOnlyMode;                // asked anew at each check
    Flag purgeCapabilityAvailable;
    Flag operatingSystemTested;
  };

  LocalSnapshotPurgeService(std::shared_ptr<const LocalSnapshotCommandRunning> runner, Providers providers,
                            LocalSnapshotToolPaths tools = {});

  // The app's service: child processes of the fixed tools, Read-Only Mode from isReadOnlyModeEnabled()
  // and the bundle's tested-system report. Whether the build may purge at all is fixed by its
  // distribution, which the caller knows (DistributionCapabilities).
  static LocalSnapshotPurgeService standard(bool purgeCapabilityAvailable);

  using Result = std::expected<LocalSnapshotPurgeReceipt, LocalSnapshotPurgeError>;

  // Removes every verified restore point of the confirmed inventory's volume.
  Result purgeAll(const std::string& rootPath, const LocalSnapshotInventory& confirmed) const;
  // Removes the one restore point `id` of the confirmed inventory.
  Result deleteSnapshot(const Uuid& id, const std::string& rootPath, const LocalSnapshotInventory& confirmed) const;

 private:
  struct Verified;
  std::expected<void, LocalSnapshotPurgeError> checkAvailability(const LocalSnapshotInventory& inventory) const;
  std::expected<void, LocalSnapshotPurgeError> checkBackupIdle() const;
  std::expected<Verified, LocalSnapshotPurgeError> verifyBeforeMutation(const std::string& rootPath,
                                                                        const LocalSnapshotInventory& confirmed) const;
  bool runDelete(const std::string& argument) const;

  std::shared_ptr<const LocalSnapshotCommandRunning> runner_;
  Providers providers_;
  LocalSnapshotToolPaths tools_;
};

// The backup tool's "status" output read for its "Running" line: 0 idle, 1 busy, anything else
// (or no such line, or bytes that are not UTF-8) unknown. Lines break at every Unicode line break.
enum class LocalSnapshotBackupActivity { idle, running, unknown };
LocalSnapshotBackupActivity localSnapshotBackupActivity(std::string_view statusOutput);

}  // namespace quorrel
