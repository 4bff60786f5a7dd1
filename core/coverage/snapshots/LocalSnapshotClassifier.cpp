/*
 * Turns one snapshot listing record into a classified record in two steps: ownership is settled
 * first from the volume role, the name and Time Machine's own list, and eligibility then follows
 * from that ownership. The policy and the purgeable mark count only for snapshots classed as Time
 * Machine local; the other classes map to a fixed refusal. Nothing is kept between calls, so the
 * result depends on the arguments alone.
 */
#include "core/coverage/snapshots/LocalSnapshotClassifier.h"

#include <algorithm>
#include <iterator>

#include "core/coverage/snapshots/LocalSnapshotNameParser.h"

namespace quorrel {
namespace {

using Classification = SnapshotClassification;
using Eligibility = SnapshotDeletionEligibility;

// Order matters: the system test comes first, so a name starting with "com.apple.os.update-" is a
// system snapshot even on a backup volume.
Classification classify(const APFSSnapshotListingRecord& listing, const std::optional<Uuid>& volumeID,
                        SnapshotVolumeRole role, bool sourceVolumeIdentityVerified,
                        const std::set<std::string>& timeMachineNames) {
  if (role == SnapshotVolumeRole::system || role == SnapshotVolumeRole::update ||
      listing.name.starts_with("com.apple.os.update-")) {
    return Classification::macOSSystemOrUpdate;
  }
  if (role == SnapshotVolumeRole::backup) {
    return Classification::timeMachineDestinationBackup;
  }
  // All conditions must hold together. On a verified data volume with a known ID,
  // "com.apple.TimeMachine.2024-03-05-100000.local" is Time Machine's only if the set also
  // contains that exact name; otherwise it falls to thirdPartyOrUnknown.
  const bool timeMachineOwned = sourceVolumeIdentityVerified && volumeID.has_value() &&
                                (role == SnapshotVolumeRole::source || role == SnapshotVolumeRole::data) &&
                                LocalSnapshotNameParser::classify(listing.name) &&
                                timeMachineNames.contains(listing.name);
  return timeMachineOwned ? Classification::timeMachineLocal : Classification::thirdPartyOrUnknown;
}

// The first failing condition is the one reported, so reordering changes the reason shown: an
// untested system in Read-Only Mode gives unsupportedOS.
Eligibility timeMachineLocalEligibility(const SnapshotDiscoveryPolicy& policy, std::optional<bool> purgeable) {
  if (!policy.testedOperatingSystem) {
    return Eligibility::unsupportedOS;
  }
  if (policy.appStoreEdition) {
    return Eligibility::appStoreEdition;
  }
  if (policy.readOnlyMode) {
    return Eligibility::readOnlyMode;
  }
  if (policy.backupInProgress) {
    return Eligibility::backupInProgress;
  }
  if (!policy.mutationAvailable) {
    return Eligibility::insufficientPrivileges;
  }
  // Only an explicit false gives systemManaged; an absent mark does not equal false and passes as
  // eligible.
  return purgeable == false ? Eligibility::systemManaged : Eligibility::eligible;
}

Eligibility eligibility(Classification classification, const SnapshotDiscoveryPolicy& policy,
                        std::optional<bool> purgeable) {
  switch (classification) {
    case Classification::timeMachineLocal:
      return timeMachineLocalEligibility(policy, purgeable);
    case Classification::timeMachineDestinationBackup:
      return Eligibility::destinationBackup;
    case Classification::macOSSystemOrUpdate:
      return Eligibility::systemManaged;
    case Classification::thirdPartyOrUnknown:
      break;
  }
  return Eligibility::unknownOwner;
}

}  // namespace

LocalSnapshotRecord LocalSnapshotClassifier::records(const APFSSnapshotListingRecord& listing,
                                                     const std::optional<Uuid>& volumeID,
                                                     const std::string& mountPoint, SnapshotVolumeRole role,
                                                     bool sourceVolumeIdentityVerified,
                                                     const std::set<std::string>& timeMachineNames,
                                                     const SnapshotDiscoveryPolicy& policy) {
  const Classification classification =
      classify(listing, volumeID, role, sourceVolumeIdentityVerified, timeMachineNames);
  // Designated initializers must follow the member order of LocalSnapshotRecord. The date is taken
  // from the name only after ownership is confirmed, so a well-formed name missing from Time
  // Machine's list gets none.
  return LocalSnapshotRecord{
      .id = listing.id,
      .xid = listing.xid,
      .name = listing.name,
      .createdAt = classification == Classification::timeMachineLocal
                       ? LocalSnapshotNameParser::creationDate(listing.name)
                       : std::nullopt,
      .volumeID = volumeID,
      .volumeMountPoint = mountPoint,
      .volumeRole = role,
      .purgeable = listing.purgeable,
      .classification = classification,
      .deletionEligibility = eligibility(classification, policy, listing.purgeable),
      .estimatedReclaimableBytes = std::nullopt,
  };
}

std::vector<LocalSnapshotRecord> timeMachineLocalSnapshots(const std::vector<LocalSnapshotRecord>& records) {
  std::vector<LocalSnapshotRecord> owned;
  std::ranges::copy_if(records, std::back_inserter(owned), [](const LocalSnapshotRecord& record) {
    return record.classification == Classification::timeMachineLocal;
  });
  return owned;
}

}  // namespace quorrel
