#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/coverage/snapshots/APFSSnapshotListingRecord.h"
#include "core/coverage/snapshots/LocalSnapshotRecord.h"
#include "core/coverage/snapshots/SnapshotDiscoveryPolicy.h"
#include "core/coverage/snapshots/SnapshotVolumeRole.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// Decides who owns a listed snapshot and whether it may be deleted. Doubt always leads away from
// deletion: only a snapshot that Time Machine itself lists for a verified data or plain volume is
// its own, and only then do the policy and the purgeable mark decide.
struct LocalSnapshotClassifier {
  // One listing record of the volume `volumeID` (absent when unknown) mounted at `mountPoint`.
  // `timeMachineNames` is the Time Machine tool's own list for the volume. Never fails.
  static LocalSnapshotRecord records(const APFSSnapshotListingRecord& listing, const std::optional<Uuid>& volumeID,
                                     const std::string& mountPoint, SnapshotVolumeRole role,
                                     bool sourceVolumeIdentityVerified, const std::set<std::string>& timeMachineNames,
                                     const SnapshotDiscoveryPolicy& policy);
};

// The records owned by Time Machine on this volume, in the same order, whatever their eligibility.
std::vector<LocalSnapshotRecord> timeMachineLocalSnapshots(const std::vector<LocalSnapshotRecord>& records);

}  // namespace quorrel
