#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/coverage/snapshots/SnapshotClassification.h"
#include "core/coverage/snapshots/SnapshotDeletionEligibility.h"
#include "core/coverage/snapshots/SnapshotVolumeRole.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One classified local snapshot: what the listing said of it, its volume, who owns it and whether
// it may be deleted. Identified by `id`.
struct LocalSnapshotRecord {
  Uuid id;
  std::optional<std::uint64_t> xid;
  std::string name;
  std::optional<Timestamp> createdAt;  // only for Time Machine local snapshots, from the name
  std::optional<Uuid> volumeID;
  std::string volumeMountPoint;
  SnapshotVolumeRole volumeRole = SnapshotVolumeRole::unknown;
  std::optional<bool> purgeable;
  SnapshotClassification classification = SnapshotClassification::thirdPartyOrUnknown;
  SnapshotDeletionEligibility deletionEligibility = SnapshotDeletionEligibility::unknownOwner;
  std::optional<std::int64_t> estimatedReclaimableBytes;  // not known when classifying

  friend bool operator==(const LocalSnapshotRecord&, const LocalSnapshotRecord&) = default;
};

}  // namespace quorrel
