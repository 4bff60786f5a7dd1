#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "core/coverage/storage/StorageAccountingScanScope.h"

namespace quorrel {

// The texts that tie a volume's local restore points to the other-used-space estimate.
struct LocalSnapshotSummaryPresentation {
  std::string evidenceTitle;
  std::string evidenceDetail;
  std::string summaryText;
  std::string accessibilityValue;

  // For `restorePointCount` restore points (other snapshots do not count).
  static LocalSnapshotSummaryPresentation of(std::int64_t restorePointCount);

  friend bool operator==(const LocalSnapshotSummaryPresentation&, const LocalSnapshotSummaryPresentation&) = default;
};

// What the "Local Restore Points" card of the storage summary shows for an inventory: the count of
// restore points, the way into the inspector when there are some, a note when the scan covered
// less than the volume, the protected snapshots left out of cleanup (and, with no restore point,
// a way to see them), and the reader's problem last.
struct LocalSnapshotSummaryContent {
  std::int64_t restorePointCount = 0;
  LocalSnapshotSummaryPresentation presentation;
  bool showsInspectButton = false;
  std::optional<std::string> scopeNote;
  std::optional<std::string> hiddenSnapshotsLine;  // "2 protected local snapshots hidden from cleanup"
  bool showsInventoryButton = false;
  std::optional<std::string> problem;

  static LocalSnapshotSummaryContent of(const LocalSnapshotInventory& inventory, StorageAccountingScanScope scope);

  // The header count's accessibility label: "2 local restore points", plural for every count.
  std::string countAccessibilityLabel() const { return std::to_string(restorePointCount) + " local restore points"; }

  static constexpr std::string_view title = "Local Restore Points";
  static constexpr std::string_view inspectButton = "View Local Restore Points";
  static constexpr std::string_view inspectHelp = "View Local Restore Points \u2014 inspect details and available actions";
  static constexpr std::string_view inspectAccessibilityLabel = "Open Local Restore Points inspector";
  static constexpr std::string_view inspectHint = "Opens snapshot details and any available restore-point actions";
  static constexpr std::string_view inventoryButton = "View Read-only Snapshot Inventory";
  static constexpr std::string_view inventoryHelp =
      "Snapshot Inventory \u2014 inspect protected and unknown local snapshot evidence";
  static constexpr std::string_view inventoryHint = "Opens protected and unknown local snapshot evidence";

  friend bool operator==(const LocalSnapshotSummaryContent&, const LocalSnapshotSummaryContent&) = default;
};

}  // namespace quorrel
