/*
 * Holds the fixed wording for the storage readings: a short label and a longer explanation in five
 * parts. Both functions switch on the kind, and only the residual's text changes with the scan
 * scope, because a folder scan leaves the rest of the volume in the remainder. The explanations
 * together describe one sum, so a change to how a reading is computed has to be carried into the
 * texts of the others.
 */
#include "Quorrel/storage/StorageMetricExplanation.h"

namespace quorrel {

// The views point at string literals, so callers may keep them without copying.
std::string_view storageMetricLabel(StorageMetricKind kind, StorageAccountingScanScope scope) {
  switch (kind) {
    case StorageMetricKind::volumeCapacity: return "Volume capacity";
    case StorageMetricKind::scannedAllocated: return "Scanned allocated";
    case StorageMetricKind::basicFree: return "Basic free";
    case StorageMetricKind::estimatedPurgeable: return "Estimated purgeable";
    case StorageMetricKind::opportunisticAvailable: return "Available for opportunistic use";
    case StorageMetricKind::residual:
      return scope == StorageAccountingScanScope::wholeVolume ? "System, shared, or unexplained"
                                                              : "Unscanned volume, system, shared, or unexplained";
  }
  return "";
}

// The braces fill question, meaning, source, relationship and caution by position. All five are
// strings, so swapped entries still compile. Neighbouring literals without a comma join into one
// string, so a lost comma merges two fields and leaves the last one empty.
StorageMetricExplanation StorageMetricExplanation::of(StorageMetricKind kind, StorageAccountingScanScope scope) {
  switch (kind) {
    case StorageMetricKind::volumeCapacity:
      return {"What is volume capacity?",
              "The used plus available space Linux reports for the disk containing your scanned folder or volume; "
              "blocks reserved for the administrator are left out.",
              "Read from Linux when Storage Accounting is refreshed.",
              "When the numbers add up, every proportional category fits inside this total.",
              "It is not a sum of visible files. File systems can share physical storage among volumes, so disk "
              "tools may present related information differently."};
    case StorageMetricKind::scannedAllocated:
      return {"What does scanned allocated mean?",
              "The sum of allocated bytes Linux reported for files Quorrel could scan. Hard links are counted once; "
              "separate reflinked copies can report overlapping allocations.",
              "Taken from the current Quorrel scan; the Storage Accounting Refresh button does not rerun that scan.",
              "It's one of the values that should add up to capacity, once all required evidence is usable.",
              "It does not measure uniquely occupied physical disk space or promise deletion savings. Shared blocks "
              "(reflinks) can be counted for more than one file. Excluded or unreadable content is absent."};
    case StorageMetricKind::basicFree:
      return {"What is basic free space?", "Capacity the filesystem currently reports as immediately free.",
              "Read directly from Linux at refresh time.",
              "It is one non-overlapping category in the capacity total that should add up.",
              "This space is already free. Deleting a file cannot make these same bytes free a second time."};
    // Subtracting basic free keeps the two categories from overlapping: with 150 GB available for
    // important use and 120 GB free, 30 GB is purgeable, and both can stand in the capacity sum.
    case StorageMetricKind::estimatedPurgeable:
      return {"What is estimated purgeable space?",
              "Quorrel subtracts basic free capacity from the amount Linux says could be available for important "
              "use.",
              "Derived from two filesystem availability readings at refresh time.",
              "It is included in the capacity total separately from basic free space.",
              "It is an operating-system policy estimate, not a guarantee, a list of files, or a measured size for "
              "restore points, caches, or any other single contributor."};
    // The one availability reading kept out of the sum, since its bytes may already be counted as
    // free or purgeable.
    case StorageMetricKind::opportunisticAvailable:
      return {"Why is opportunistic availability separate?",
              "Space Linux estimates it could make available for optional background work.",
              "Read as a separate availability estimate from Linux at refresh time.",
              "It overlaps other availability categories, so Quorrel deliberately does not add it to the capacity "
              "total.",
              "Do not add this number to basic free or estimated purgeable space; doing so would double-count "
              "capacity."};
    // What the other categories leave over: a capacity of 500 GB with 300 scanned, 120 free and 30
    // purgeable gives a remainder of 50. The braces around this case give the local variable its
    // own scope.
    case StorageMetricKind::residual: {
      const bool wholeVolume = scope == StorageAccountingScanScope::wholeVolume;
      // Only the meaning and the end of the caution follow the scope. The caution starts as a
      // std::string because the conditional yields a plain character pointer, which cannot be
      // added to a literal.
      return {"What is the unexplained remainder?",
              wholeVolume ? "Capacity left after subtracting scanned allocation, basic free space, and estimated "
                            "purgeable space from the volume total."
                          : "Capacity left after comparing a selected-folder scan with whole-volume capacity. It "
                            "necessarily includes content outside that folder.",
              "Calculated only when all required values are present, non-negative, and fit inside the volume total.",
              "Capacity = scanned allocated + basic free + estimated purgeable + this remainder.",
              std::string("It is not a claim that this is system data, junk, or reclaimable space. It can include "
                          "file-system metadata, shared blocks (reflinks), protected or unreadable content, cloud "
                          "placeholders, snapshots, and") +
                  (wholeVolume ? " other unattributed blocks." : " every file outside the selected scan folder.")};
    }
  }
  // Reached only for a value outside the enumerators; all five texts are then empty.
  return {};
}

}  // namespace quorrel
