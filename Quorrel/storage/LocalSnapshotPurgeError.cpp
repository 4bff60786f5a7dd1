/*
 * Words the outcome of a purge or a single delete for the user. An error's code picks the
 * sentence; only the unavailable code draws on the stored availability, and only the two codes
 * about leftover or vanished restore points use the count.
 */
#include "Quorrel/storage/LocalSnapshotPurgeError.h"

#include <fmt/format.h>

namespace quorrel {

std::string LocalSnapshotPurgeError::message() const {
  using enum LocalSnapshotPurgeErrorCode;
  switch (code) {
    case unavailable:
      return std::string(localSnapshotPurgeAvailabilityMessage(availability));
    case verificationFailed:
      // The suffix carries both the plural and the verb: 1 gives "1 local restore point remains",
      // 2 gives "2 local restore points remain".
      return fmt::format(
          "The system reported completion, but {} local restore point{}. Review the refreshed inventory.", count,
          count == 1 ? " remains" : "s remain");
    case collateralRemoval:
      return fmt::format(
          "The requested restore point was deleted, but {} other local restore point{} disappeared with it. "
          "Review the refreshed inventory.",
          count, count == 1 ? "" : "s");
    case backupStatusUnavailable:
      return "Quorrel could not verify that no backup is running. Nothing was purged.";
    case backupInProgress:
      return "A backup is running. Wait for it to finish before purging local restore points.";
    case inventoryChanged:
      return "The local restore-point inventory changed after confirmation. Nothing was purged; review the refreshed "
             "list and try again.";
    case invalidVerifiedInventory:
      return "Quorrel could not re-verify one volume and its local restore points. Nothing was purged.";
    case commandFailed:
      return "The system refused or could not complete the purge. No successful purge was verified.";
    case snapshotNotEligible:
      return "That restore point is no longer a verified, eligible local restore point. Nothing was deleted; refresh "
             "the list and try again.";
  }
  // Reached only by a code outside the enumeration, which gives empty text.
  return {};
}

// The inspector shows this text in its success banner. A count of 0 takes the plural.
std::string LocalSnapshotPurgeReceipt::message() const {
  return fmt::format(
      "Purged {} local restore point{}. Storage accounting is refreshing; released capacity may take time to settle.",
      removedCount, removedCount == 1 ? "" : "s");
}

}  // namespace quorrel
