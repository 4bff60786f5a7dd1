#include "Quorrel/storage/OtherUsedSpaceExplanation.h"

#include <algorithm>

namespace quorrel {
namespace {

std::string localSnapshotParagraph(const std::optional<LocalSnapshotInventory>& inventory) {
  if (!inventory) {
    return "Local restore-point evidence is still being read.";
  }
  if (inventory->problem) {
    return "Quorrel could not verify local snapshot evidence: " + *inventory->problem;
  }
  const auto count = std::ranges::count_if(inventory->records, [](const LocalSnapshotRecord& record) {
    return record.classification == SnapshotClassification::timeMachineLocal;
  });
  if (count == 0) {
    return "No local restore points were reported for this volume when sampled.";
  }
  return std::to_string(count) + " local restore point" + (count == 1 ? " was" : "s were") +
         " found. They may retain recently deleted blocks represented within the gridded Other used space estimate, "
         "but Linux does not report a defensible size per restore point, so Quorrel cannot say how much of that area is "
         "theirs.";
}

}  // namespace

OtherUsedSpaceExplanation OtherUsedSpaceExplanation::of(StorageAccountingScanScope scope,
                                                        const std::optional<LocalSnapshotInventory>& inventory) {
  return {"What can be in Other used space?",
          {scope == StorageAccountingScanScope::wholeVolume
               ? "This is the filesystem's used capacity that Quorrel cannot safely assign to one scanned path."
               : "Most of this estimate can be files outside the selected scan folder. It is not a claim that the "
                 "space is system data or reclaimable.",
           "Other possible contributors include file-system metadata, shared blocks (reflinks), excluded or protected "
           "data, cloud placeholders, and system-managed storage.",
           localSnapshotParagraph(inventory)}};
}

}  // namespace quorrel
