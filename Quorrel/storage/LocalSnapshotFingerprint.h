#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "core/coverage/snapshots/LocalSnapshotRecord.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// What must stay the same of a restore point between the user's confirmation and the delete
// command. Only a positively identified Time Machine snapshot of one verified volume has one.
struct LocalSnapshotFingerprint {
  Uuid id;
  std::string name;
  Uuid volumeID;
  std::string mountPoint;
  std::string volumeRole;  // "source" or "data"
  std::optional<bool> purgeable;

  // Nothing unless the record is Time Machine's own, with a well-formed name, a volume UUID, a
  // source or data role, not marked unpurgeable, and a mount point already in standard form.
  static std::optional<LocalSnapshotFingerprint> of(const LocalSnapshotRecord& record);

  friend bool operator==(const LocalSnapshotFingerprint&, const LocalSnapshotFingerprint&) = default;
};

// The one volume a purge acts on.
struct LocalSnapshotPurgeTarget {
  Uuid volumeID;
  std::string mountPoint;

  friend bool operator==(const LocalSnapshotPurgeTarget&, const LocalSnapshotPurgeTarget&) = default;
};

// The fingerprints of every Time Machine restore point of `inventory`, in its order; nothing when
// it has none or any of them has no fingerprint.
std::optional<std::vector<LocalSnapshotFingerprint>> verifiedLocalSnapshotFingerprints(
    const LocalSnapshotInventory& inventory);

// The volume all the fingerprints are on; nothing when they are on several.
std::optional<LocalSnapshotPurgeTarget> singleLocalSnapshotPurgeTarget(
    const std::vector<LocalSnapshotFingerprint>& fingerprints);

// Whether two lists hold the same fingerprints, whatever their order.
bool sameLocalSnapshotFingerprints(const std::vector<LocalSnapshotFingerprint>& left,
                                   const std::vector<LocalSnapshotFingerprint>& right);

}  // namespace quorrel
