/*
 * Turns each adoption outcome into a step of one counter in statistics_. Both record overloads are
 * a plain switch from enumerator to field, and the type of the argument picks the leaf or the
 * directory group, so outcomes named alike in both enums, such as hit, never share a count. Every
 * path goes through increment, the one place that changes a number.
 */
#include "core/index/builder/ScanSubtreeAdoptionStatisticsTracker.h"

#include "platform/invariant/CheckedArithmetic.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// Takes the field by reference, so the checked sum is written straight back into statistics_.
void increment(std::int64_t& counter) noexcept {
  counter = checkedAdd(counter, std::int64_t{1}, "adoption statistics overflow");
}

}  // namespace

// Exactly one counter moves per call, so the leaf counters add up to the number of leaves
// recorded.
void ScanSubtreeAdoptionStatisticsTracker::record(ScanLeafAdoptionOutcome outcome) noexcept {
  switch (outcome) {
    case ScanLeafAdoptionOutcome::hit:
      return increment(statistics_.hitCount);
    case ScanLeafAdoptionOutcome::absent:
      return increment(statistics_.absentCount);
    case ScanLeafAdoptionOutcome::kindMismatch:
      return increment(statistics_.kindMismatchCount);
    case ScanLeafAdoptionOutcome::identityMismatch:
      return increment(statistics_.identityMismatchCount);
    case ScanLeafAdoptionOutcome::mtimeMismatch:
      return increment(statistics_.mtimeMismatchCount);
    case ScanLeafAdoptionOutcome::sizeMismatch:
      return increment(statistics_.sizeMismatchCount);
    case ScanLeafAdoptionOutcome::multiplicityMismatch:
      return increment(statistics_.multiplicityMismatchCount);
    case ScanLeafAdoptionOutcome::metadataTighteningMismatch:
      return increment(statistics_.metadataTighteningMismatchCount);
  }
  // Each enumerator returns above, so only a value outside the enum gets here. With no default
  // label, compilers can warn when a new enumerator lacks a case.
  invariantFailure("unknown leaf adoption outcome");
}

// Directory outcomes go to the fields prefixed with directory; absent here steps
// directoryAbsentCount and leaves absentCount alone.
void ScanSubtreeAdoptionStatisticsTracker::record(ScanDirectoryAdoptionOutcome outcome) noexcept {
  switch (outcome) {
    case ScanDirectoryAdoptionOutcome::hit:
      return increment(statistics_.directoryHitCount);
    case ScanDirectoryAdoptionOutcome::absent:
      return increment(statistics_.directoryAbsentCount);
    case ScanDirectoryAdoptionOutcome::identityMismatch:
      return increment(statistics_.directoryIdentityMismatchCount);
    case ScanDirectoryAdoptionOutcome::mtimeMismatch:
      return increment(statistics_.directoryMtimeMismatchCount);
    case ScanDirectoryAdoptionOutcome::metadataTighteningMismatch:
      return increment(statistics_.directoryMetadataTighteningMismatchCount);
    case ScanDirectoryAdoptionOutcome::notAllChildrenAdopted:
      return increment(statistics_.directoryNotAllChildrenAdoptedCount);
    case ScanDirectoryAdoptionOutcome::childCountMismatch:
      return increment(statistics_.directoryChildCountMismatchCount);
    case ScanDirectoryAdoptionOutcome::crossCheckMismatch:
      return increment(statistics_.directoryCrossCheckMismatchCount);
  }
  invariantFailure("unknown directory adoption outcome");
}

// Counts one association per call, independently of the outcome counters.
void ScanSubtreeAdoptionStatisticsTracker::recordTransferredAssociation() noexcept {
  increment(statistics_.transferredAssociationCount);
}

}  // namespace quorrel
