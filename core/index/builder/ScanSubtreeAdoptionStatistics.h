#pragma once

#include <cstdint>

namespace quorrel {

// Why a scanned file or symbolic link was, or was not, the previous tree's node (first failing
// test wins).
enum class ScanLeafAdoptionOutcome : std::uint8_t {
  hit,
  absent,
  kindMismatch,
  identityMismatch,
  mtimeMismatch,
  sizeMismatch,
  multiplicityMismatch,
  metadataTighteningMismatch,
};

// Why a finished directory was, or was not, replaced by the previous tree's node when sealed.
enum class ScanDirectoryAdoptionOutcome : std::uint8_t {
  hit,
  absent,
  identityMismatch,
  mtimeMismatch,
  metadataTighteningMismatch,
  notAllChildrenAdopted,
  childCountMismatch,
  crossCheckMismatch,
};

// How often each adoption test outcome occurred during one rescan, and how many metadata
// associations came over from the previous tree with adopted nodes.
struct ScanSubtreeAdoptionStatistics {
  std::int64_t hitCount = 0;
  std::int64_t absentCount = 0;
  std::int64_t kindMismatchCount = 0;
  std::int64_t identityMismatchCount = 0;
  std::int64_t mtimeMismatchCount = 0;
  std::int64_t sizeMismatchCount = 0;
  std::int64_t multiplicityMismatchCount = 0;
  std::int64_t metadataTighteningMismatchCount = 0;
  std::int64_t directoryHitCount = 0;
  std::int64_t directoryAbsentCount = 0;
  std::int64_t directoryIdentityMismatchCount = 0;
  std::int64_t directoryMtimeMismatchCount = 0;
  std::int64_t directoryMetadataTighteningMismatchCount = 0;
  std::int64_t directoryNotAllChildrenAdoptedCount = 0;
  std::int64_t directoryChildCountMismatchCount = 0;
  std::int64_t directoryCrossCheckMismatchCount = 0;
  std::int64_t transferredAssociationCount = 0;

  friend bool operator==(const ScanSubtreeAdoptionStatistics&, const ScanSubtreeAdoptionStatistics&) = default;
};

}  // namespace quorrel
