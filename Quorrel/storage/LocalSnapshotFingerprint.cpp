/*
 * Reduces inventory records to comparable identities and decides whether a purge may rest on them.
 * Records are filtered to Time Machine's own, each must then pass every check in `of`, and one
 * refusal voids the whole list, so callers never get a partial one. That list feeds the
 * single-volume check and the order-free comparison.
 */
#include "Quorrel/storage/LocalSnapshotFingerprint.h"

#include <algorithm>

#include "Quorrel/storage/LocalSnapshotTarget.h"
#include "core/coverage/snapshots/LocalSnapshotClassifier.h"
#include "core/coverage/snapshots/LocalSnapshotNameParser.h"

namespace quorrel {

std::optional<LocalSnapshotFingerprint> LocalSnapshotFingerprint::of(const LocalSnapshotRecord& record) {
  const bool sourceOrData =
      record.volumeRole == SnapshotVolumeRole::source || record.volumeRole == SnapshotVolumeRole::data;
  // Only an explicit false refuses on purgeability: an absent flag is an empty optional, which
  // does not equal false. A mount point that standardizing would change is refused, not corrected.
  if (record.classification != SnapshotClassification::timeMachineLocal ||
      !LocalSnapshotNameParser::classify(record.name) || !record.volumeID || !sourceOrData ||
      record.purgeable == false || !record.volumeMountPoint.starts_with('/') ||
      standardizedSnapshotPath(record.volumeMountPoint) != record.volumeMountPoint) {
    return std::nullopt;
  }
  return LocalSnapshotFingerprint{record.id,
                                  record.name,
                                  *record.volumeID,
                                  record.volumeMountPoint,
                                  record.volumeRole == SnapshotVolumeRole::data ? "data" : "source",
                                  record.purgeable};
}

std::optional<std::vector<LocalSnapshotFingerprint>> verifiedLocalSnapshotFingerprints(
    const LocalSnapshotInventory& inventory) {
  const std::vector<LocalSnapshotRecord> owned = timeMachineLocalSnapshots(inventory.records);
  if (owned.empty()) {
    return std::nullopt;
  }
  std::vector<LocalSnapshotFingerprint> fingerprints;
  for (const LocalSnapshotRecord& record : owned) {
    auto fingerprint = LocalSnapshotFingerprint::of(record);
    if (!fingerprint) {
      return std::nullopt;
    }
    // Equal fingerprints collapse into the first, so records A, B, A give A, B and the list can be
    // shorter than the records behind it.
    if (std::ranges::find(fingerprints, *fingerprint) == fingerprints.end()) {
      fingerprints.push_back(std::move(*fingerprint));
    }
  }
  return fingerprints;
}

std::optional<LocalSnapshotPurgeTarget> singleLocalSnapshotPurgeTarget(
    const std::vector<LocalSnapshotFingerprint>& fingerprints) {
  if (fingerprints.empty()) {
    return std::nullopt;
  }
  // Volume and mount point must both match: one volume UUID at two mount points counts as two
  // targets.
  const LocalSnapshotPurgeTarget first{fingerprints.front().volumeID, fingerprints.front().mountPoint};
  const bool single = std::ranges::all_of(fingerprints, [&](const LocalSnapshotFingerprint& fingerprint) {
    return LocalSnapshotPurgeTarget{fingerprint.volumeID, fingerprint.mountPoint} == first;
  });
  return single ? std::optional(first) : std::nullopt;
}

bool sameLocalSnapshotFingerprints(const std::vector<LocalSnapshotFingerprint>& left,
                                   const std::vector<LocalSnapshotFingerprint>& right) {
  // Repeats count too: A, A, B does not match A, B, B.
  return left.size() == right.size() && std::ranges::is_permutation(left, right);
}

}  // namespace quorrel
