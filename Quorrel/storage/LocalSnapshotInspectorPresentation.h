#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Quorrel/storage/LocalSnapshotPurgeAvailability.h"
#include "Quorrel/storage/LocalSnapshotPurgeState.h"
#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "core/coverage/storage/StorageAccountingScanScope.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What the restore points inspector is shown: the volume's inventory as last read, the state of
// the last delete or purge, the restore point being deleted and the flags that gate purging.
struct LocalSnapshotInspectorState {
  LocalSnapshotInventory inventory;
  StorageAccountingScanScope scanScope = StorageAccountingScanScope::unknown;
  LocalSnapshotPurgeState purgeState;
  std::optional<Uuid> deletingSnapshotID;
  bool purgeCapabilityAvailable = true;
  bool operatingSystemTested = false;
  bool readOnlyMode = false;

  friend bool operator==(const LocalSnapshotInspectorState&, const LocalSnapshotInspectorState&) = default;
};

// Everything the inspector sheet draws, decided without Qt: texts, which controls exist and which
// are enabled. Restore points come first, then every other snapshot; a control that cannot act is
// disabled and says why, except that a row that may never be deleted shows no delete button.
struct LocalSnapshotInspectorPresentation {
  struct Row {
    Uuid id;
    std::string shortIdentifier;  // "Snapshot 1A2B3C4D"
    std::string badge;            // "Local Restore Point" or "Protected"
    bool showsDeleteButton = false;
    bool deleteEnabled = false;
    bool showsDeleteProgress = false;
    std::string date;
    std::string age;
    std::string classification;
    std::string size;
    std::string status;
    std::string accessibleLabel;
    std::string accessibleValue;
    std::string deleteConfirmationTitle;

    friend bool operator==(const Row&, const Row&) = default;
  };

  enum class BannerTone { running, succeeded, failed };
  struct Banner {
    BannerTone tone = BannerTone::running;
    std::string text;
    friend bool operator==(const Banner&, const Banner&) = default;
  };

  LocalSnapshotPurgeAvailability availability = LocalSnapshotPurgeAvailability::noVerifiedRestorePoints;
  bool showsPurgeControls = false;
  bool showsPurgeProgress = false;
  std::string purgeButtonTitle;  // "Delete All…", or "Deleting…" while purging all
  bool purgeButtonEnabled = false;
  std::string purgeButtonHelp;  // the availability message
  std::optional<std::string> scopeNote;
  std::optional<Banner> banner;
  std::vector<Row> restorePointRows;
  std::string restorePointsEmptyText;  // shown when there are no restore point rows
  std::vector<Row> otherRows;
  std::string otherEmptyText;
  std::optional<std::string> problem;
  std::string purgeConfirmationTitle;
  std::string purgeConfirmationButton;
  std::string purgeConfirmationMessage;

  static LocalSnapshotInspectorPresentation of(const LocalSnapshotInspectorState& state, Timestamp now);

  friend bool operator==(const LocalSnapshotInspectorPresentation&,
                         const LocalSnapshotInspectorPresentation&) = default;
};

// "1 hour, 30 minutes old": days and hours from a day on, else hours and minutes, never seconds;
// a creation in the future is 0 old. Without a date: "Age not reported by the system".
std::string localSnapshotAgeText(const std::optional<Timestamp>& createdAt, Timestamp now);

// The warning both confirmations give before anything is removed, for `count` restore points.
std::string localSnapshotDataLossWarning(int count);

}  // namespace quorrel
