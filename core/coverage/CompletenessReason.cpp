/*
 * Answers which completeness states may go with a reason, from a compile-time table holding one
 * byte of state bits per reason. allowsState uses the enum values as table index and bit number,
 * and allowedStates puts each state through it to build a set. The table is tied to the enum by
 * position alone, so adding or moving a reason in the header calls for the same change here.
 */
#include "core/coverage/CompletenessReason.h"

#include <cstdint>

namespace quorrel {
namespace {

// Bit n stands for the state with value n: partial is 1 and gives 0b0010, unavailable is 3 and
// gives 0b1000. A byte has room for eight states; the cast would turn a ninth into 0.
constexpr std::uint8_t bit(CompletenessState state) {
  return static_cast<std::uint8_t>(1U << static_cast<unsigned>(state));
}

// complete has no constant here, so bit 0 stays clear in the whole table and allowsState refuses
// it for every reason.
constexpr std::uint8_t kPartial = bit(CompletenessState::partial);
constexpr std::uint8_t kEstimated = bit(CompletenessState::estimated);
constexpr std::uint8_t kUnavailable = bit(CompletenessState::unavailable);

// Allowed states per reason, in the reasons' declaration order.
constexpr std::array<std::uint8_t, 32> kAllowedStates{
    kPartial,                 // scan_in_progress
    kPartial,                 // scan_aborted
    kPartial,                 // scan_failed
    kPartial,                 // unreadable
    kPartial,                 // exclusions_or_pruning
    kUnavailable,             // authorization_lost
    kUnavailable,             // metadata_disabled
    kPartial | kUnavailable,  // metadata_unavailable
    kPartial,                 // metadata_budgeted
    kUnavailable,             // cloud_residency_offline
    kUnavailable,             // cloud_residency_unknown
    kPartial,                 // package_policy
    kPartial,                 // mount_boundary
    kPartial,                 // boundary_identity_unavailable
    kEstimated,               // apfs_shared_extent_uncertainty
    kUnavailable,             // snapshot_attribution_unknown
    kPartial,                 // subtree_scope
    kUnavailable,             // capacity_unavailable
    kUnavailable,             // capacity_inconsistent
    kPartial,                 // bounded_filter_membership
    kUnavailable,             // reclaim_estimate_unknown
    kPartial,                 // enumeration_incomplete
    kUnavailable,             // baseline_unavailable
    kUnavailable,             // baseline_scope_mismatch
    kEstimated,               // baseline_coverage_unknown
    kUnavailable,             // content_verification_not_run
    kPartial,                 // content_verification_in_progress
    kPartial,                 // content_verification_incomplete
    kUnavailable,             // content_verification_failed
    kUnavailable,             // watch_disabled
    kPartial,                 // watch_degraded
    kPartial,                 // change_history_truncated
};

}  // namespace

// The reason must be a declared enumerator, as its value is used directly as the index.
// metadataUnavailable is 7 and its entry is 0b1010, so partial (0b0010) and unavailable (0b1000)
// pass while estimated (0b0100) does not.
bool allowsState(CompletenessReason reason, CompletenessState state) noexcept {
  return (kAllowedStates[static_cast<std::size_t>(reason)] & bit(state)) != 0;
}

std::set<CompletenessState> allowedStates(CompletenessReason reason) {
  std::set<CompletenessState> states;
  for (CompletenessState state : allCases<CompletenessState>()) {
    if (allowsState(reason, state)) {
      states.insert(state);
    }
  }
  return states;
}

}  // namespace quorrel
