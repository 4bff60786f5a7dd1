#pragma once

#include <string>
#include <string_view>

#include "Quorrel/storage/LocalSnapshotPurgeAvailability.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

enum class LocalSnapshotPurgeErrorCode {
  unavailable,
  verificationFailed,
  collateralRemoval,
  backupStatusUnavailable,
  backupInProgress,
  inventoryChanged,
  invalidVerifiedInventory,
  commandFailed,
  snapshotNotEligible,
};

template <>
struct RawValueNames<LocalSnapshotPurgeErrorCode> {
  static constexpr std::array<std::string_view, 9> names{
      "unavailable",           "verification_failed", "collateral_removal",         "backup_status_unavailable",
      "backup_in_progress",    "inventory_changed",   "invalid_verified_inventory", "command_failed",
      "snapshot_not_eligible",
  };
};

// Why a delete or purge of restore points refused or could not be confirmed. `availability`
// belongs to `unavailable`, `count` to `verificationFailed` (restore points that remain) and
// `collateralRemoval` (others that disappeared too).
struct LocalSnapshotPurgeError {
  LocalSnapshotPurgeErrorCode code = LocalSnapshotPurgeErrorCode::commandFailed;
  LocalSnapshotPurgeAvailability availability = LocalSnapshotPurgeAvailability::available;
  int count = 0;

  static LocalSnapshotPurgeError unavailable(LocalSnapshotPurgeAvailability availability) {
    return {LocalSnapshotPurgeErrorCode::unavailable, availability, 0};
  }
  static LocalSnapshotPurgeError counted(LocalSnapshotPurgeErrorCode code, int count) {
    return {code, LocalSnapshotPurgeAvailability::available, count};
  }
  static LocalSnapshotPurgeError of(LocalSnapshotPurgeErrorCode code) {
    return {code, LocalSnapshotPurgeAvailability::available, 0};
  }

  std::string message() const;
  friend bool operator==(const LocalSnapshotPurgeError&, const LocalSnapshotPurgeError&) = default;
};

// What a confirmed delete or purge removed.
struct LocalSnapshotPurgeReceipt {
  int removedCount = 0;

  std::string message() const;
  friend bool operator==(const LocalSnapshotPurgeReceipt&, const LocalSnapshotPurgeReceipt&) = default;
};

}  // namespace quorrel
