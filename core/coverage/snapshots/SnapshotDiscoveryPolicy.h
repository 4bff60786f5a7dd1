#pragma once

namespace quorrel {

// The conditions under which local snapshots are classified for deletion.
struct SnapshotDiscoveryPolicy {
  bool readOnlyMode = false;           // Read-Only Mode is on
  bool backupInProgress = false;       // a Time Machine backup is running
  bool appStoreEdition = false;        // this is the app-store edition
  bool testedOperatingSystem = false;  // the running system version is a tested one
  bool mutationAvailable = false;      // the app is able to delete snapshots

  // What the storage dashboard's inventory reader classifies with: Read-Only Mode on a tested
  // system, so Time Machine's own snapshots come out as read_only_mode.
  static constexpr SnapshotDiscoveryPolicy readOnly() {
    return {.readOnlyMode = true,
            .backupInProgress = false,
            .appStoreEdition = false,
            .testedOperatingSystem = true,
            .mutationAvailable = false};
  }

  friend bool operator==(const SnapshotDiscoveryPolicy&, const SnapshotDiscoveryPolicy&) = default;
};

}  // namespace quorrel
