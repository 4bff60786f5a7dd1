/*
 * Decides whether a purge may be offered and words the answer. The checks run in a fixed order and
 * the first failure is returned, so a user sees one reason at a time, with doubts about identity
 * ahead of settings and build limits. The fingerprint functions supply the identity checks.
 */
#include "Quorrel/storage/LocalSnapshotPurgeAvailability.h"

#include <algorithm>

#include "Quorrel/storage/LocalSnapshotFingerprint.h"

namespace quorrel {

std::string_view localSnapshotPurgeAvailabilityMessage(LocalSnapshotPurgeAvailability availability) {
  using enum LocalSnapshotPurgeAvailability;
  switch (availability) {
    case available:
      return "Purge all positively identified local restore points on this volume.";
    case noVerifiedRestorePoints:
      return "No positively identified local restore points are available to purge.";
    case unverifiedInventory:
      return "Purge is unavailable because Quorrel could not verify every local restore point and its volume.";
    case readOnlyMode:
      return "Turn off Read-Only Mode in Settings > Safety before purging local restore points.";
    case appStoreEdition:
      return "The Mac App Store edition cannot purge local restore points.";
    case unsupportedOperatingSystem:
      return "Purging is unavailable because this Quorrel build has not been tested on this operating system version.";
  }
  return {};
}

LocalSnapshotPurgeAvailability localSnapshotPurgeAvailability(const LocalSnapshotInventory& inventory,
                                                              bool readOnlyModeOn, bool purgeCapabilityAvailable,
                                                              bool operatingSystemTested) {
  using enum LocalSnapshotPurgeAvailability;
  const bool anyOwned = std::ranges::any_of(inventory.records, [](const LocalSnapshotRecord& record) {
    return record.classification == SnapshotClassification::timeMachineLocal;
  });
  // This precedes the problem check, so a failed read without records reports that there are no
  // restore points, not that they are unverified.
  if (!anyOwned) {
    return noVerifiedRestorePoints;
  }
  if (inventory.problem) {
    return unverifiedInventory;
  }
  const auto fingerprints = verifiedLocalSnapshotFingerprints(inventory);
  // The fingerprints must exist before the target is worked out from them. Restore points on two
  // volumes fail here even if each has a fingerprint.
  if (!fingerprints || !singleLocalSnapshotPurgeTarget(*fingerprints)) {
    return unverifiedInventory;
  }
  // With Read-Only Mode on and an untested system, only Read-Only Mode is reported; the other
  // reason appears once it is off.
  if (readOnlyModeOn) {
    return LocalSnapshotPurgeAvailability::readOnlyMode;
  }
  if (!purgeCapabilityAvailable) {
    return appStoreEdition;
  }
  if (!operatingSystemTested) {
    return unsupportedOperatingSystem;
  }
  return available;
}

}  // namespace quorrel
