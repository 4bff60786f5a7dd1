#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether a local snapshot may be deleted, and if not, why.
enum class SnapshotDeletionEligibility {
  eligible,
  readOnlyMode,            // the app is in Read-Only Mode
  backupInProgress,        // a Time Machine backup is running
  destinationBackup,       // the snapshot belongs to a backup destination
  systemManaged,           // a system or update snapshot, or one not marked purgeable
  unknownOwner,            // not known to be Time Machine's
  unsupportedOS,           // the running system is not among the tested ones
  insufficientPrivileges,  // the app cannot perform the deletion
  appStoreEdition,         // the app-store edition never deletes snapshots
  unknownVolumeIdentity,   // the volume's identity is not known
};

template <>
struct RawValueNames<SnapshotDeletionEligibility> {
  static constexpr std::array<std::string_view, 10> names{
      "eligible",       "read_only_mode", "backup_in_progress",      "destination_backup", "system_managed",
      "unknown_owner",  "unsupported_os", "insufficient_privileges", "app_store_edition",  "unknown_volume_identity",
  };
};

}  // namespace quorrel
