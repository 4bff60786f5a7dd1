#include "Quorrel/storage/LocalSnapshotSummaryPresentation.h"

#include <algorithm>

namespace quorrel {
namespace {

std::string restorePointWord(std::int64_t count) { return count == 1 ? "restore point" : "restore points"; }

}  // namespace

LocalSnapshotSummaryPresentation LocalSnapshotSummaryPresentation::of(std::int64_t restorePointCount) {
  const std::string count = std::to_string(restorePointCount);
  return {"Possible contributor to \u201cOther used space\u201d",
          "The matching dotted pattern links this evidence to that estimate. It does not assign any of the area to "
          "restore points; their attributed size is unknown.",
          restorePointCount == 0
              ? "No local restore points were reported for this volume."
              : count + " local " + restorePointWord(restorePointCount) +
                    " may retain blocks included in the gridded Other used space estimate. Linux reports their "
                    "attributed size as unknown to Quorrel and normally manages this space automatically.",
          count + " local " + restorePointWord(restorePointCount) +
              ". They may contribute to Other used space, but their attributed size is unknown."};
}

LocalSnapshotSummaryContent LocalSnapshotSummaryContent::of(const LocalSnapshotInventory& inventory,
                                                            StorageAccountingScanScope scope) {
  const auto restorePoints = static_cast<std::int64_t>(std::ranges::count(
      inventory.records, SnapshotClassification::timeMachineLocal, &LocalSnapshotRecord::classification));
  const auto hidden = static_cast<std::int64_t>(inventory.records.size()) - restorePoints;
  LocalSnapshotSummaryContent content;
  content.restorePointCount = restorePoints;
  content.presentation = LocalSnapshotSummaryPresentation::of(restorePoints);
  content.showsInspectButton = restorePoints > 0;
  if (scope != StorageAccountingScanScope::wholeVolume) {
    content.scopeNote =
        "Volume-level history \u2014 not part of this folder's scanned size. Linux does not attribute snapshot "
        "evidence to the selected subtree.";
  }
  if (hidden > 0) {
    content.hiddenSnapshotsLine = std::to_string(hidden) + " protected local snapshot" + (hidden == 1 ? "" : "s") +
                                  " hidden from cleanup";
    content.showsInventoryButton = restorePoints == 0;
  }
  content.problem = inventory.problem;
  return content;
}

}  // namespace quorrel
