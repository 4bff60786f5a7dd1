/*
 * Decides which reasons may qualify which subject, using one 32-bit mask per subject built at
 * compile time. allowsReason tests the reason's bit in the subject's mask, and allowedReasons
 * collects the reasons that pass.
 */
#include "core/coverage/CompletenessSubject.h"

#include <cstdint>
#include <initializer_list>

namespace quorrel {
namespace {

using R = CompletenessReason;

// Sets bit n for the reason with value n. The three metadata reasons are 6, 7 and 8, so their mask
// is 0x1C0. Order and repetition within the list make no difference.
constexpr std::uint32_t mask(std::initializer_list<R> reasons) {
  std::uint32_t bits = 0;
  for (R reason : reasons) {
    // The unsigned 1 covers shifts up to bit 31, where changeHistoryTruncated sits. Listing a
    // reason with value 32 would shift past the type's width, which a constant expression rejects.
    bits |= 1U << static_cast<unsigned>(reason);
  }
  return bits;
}

// Allowed reasons per subject, in the subjects' declaration order. A tree whose watch degraded
// misses the changes made since, so its enumeration may be qualified by it too.
constexpr std::array<std::uint32_t, 10> kAllowedReasons{
    mask({R::scanInProgress, R::scanAborted, R::scanFailed, R::unreadable, R::exclusionsOrPruning, R::packagePolicy,
          R::mountBoundary, R::boundaryIdentityUnavailable, R::subtreeScope, R::watchDegraded}),
    mask({R::capacityUnavailable, R::subtreeScope, R::enumerationIncomplete}),
    mask({R::apfsSharedExtentUncertainty, R::capacityUnavailable, R::capacityInconsistent}),
    mask({R::metadataDisabled, R::metadataUnavailable, R::metadataBudgeted}),
    mask({R::authorizationLost, R::cloudResidencyOffline, R::cloudResidencyUnknown, R::packagePolicy, R::subtreeScope,
          R::boundedFilterMembership}),
    mask({R::reclaimEstimateUnknown}),
    mask({R::snapshotAttributionUnknown}),
    mask({R::baselineUnavailable, R::baselineScopeMismatch, R::baselineCoverageUnknown}),
    mask({R::contentVerificationNotRun, R::contentVerificationInProgress, R::contentVerificationIncomplete,
          R::contentVerificationFailed}),
    mask({R::watchDisabled, R::watchDegraded, R::changeHistoryTruncated}),
};

}  // namespace

// packagePolicy is in the masks of treePathEnumeration and analysisEligibility, so it passes for
// these and fails for changeHistory. The state plays no part here; allowsState judges it
// separately.
bool allowsReason(CompletenessSubject subject, CompletenessReason reason) noexcept {
  return (kAllowedReasons[static_cast<std::size_t>(subject)] & (1U << static_cast<unsigned>(reason))) != 0;
}

std::set<CompletenessReason> allowedReasons(CompletenessSubject subject) {
  std::set<CompletenessReason> reasons;
  for (CompletenessReason reason : allCases<CompletenessReason>()) {
    if (allowsReason(subject, reason)) {
      reasons.insert(reason);
    }
  }
  return reasons;
}

}  // namespace quorrel
