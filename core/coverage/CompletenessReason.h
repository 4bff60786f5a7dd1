/*
 * Defines the reasons that can qualify a figure, their text forms and the rules tying them to
 * states. The declaration order carries meaning: the names below and the state table in
 * CompletenessReason.cpp follow it by position, and CompletenessSubject.cpp uses each value as a
 * bit number.
 */
#pragma once

#include <set>

#include "core/coverage/CompletenessState.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why a figure is short of complete.
enum class CompletenessReason {
  scanInProgress,
  scanAborted,
  scanFailed,
  unreadable,
  exclusionsOrPruning,
  authorizationLost,
  metadataDisabled,
  // The one reason that allows two states: FilesystemMetadataCompletenessAdapter pairs it with
  // partial when some observations were unavailable, and with unavailable when there were no
  // observations.
  metadataUnavailable,
  metadataBudgeted,
  cloudResidencyOffline,
  cloudResidencyUnknown,
  packagePolicy,
  mountBoundary,
  boundaryIdentityUnavailable,
  apfsSharedExtentUncertainty,
  snapshotAttributionUnknown,
  subtreeScope,
  capacityUnavailable,
  capacityInconsistent,
  boundedFilterMembership,
  reclaimEstimateUnknown,
  enumerationIncomplete,
  baselineUnavailable,
  baselineScopeMismatch,
  baselineCoverageUnknown,
  contentVerificationNotRun,
  contentVerificationInProgress,
  contentVerificationIncomplete,
  contentVerificationFailed,
  watchDisabled,
  watchDegraded,
  // Value 31, the top bit of the 32-bit masks in CompletenessSubject.cpp. One more reason needs a
  // wider mask type there as well as longer tables.
  changeHistoryTruncated,
};

template <>
struct RawValueNames<CompletenessReason> {
  // With the size fixed at 32, a surplus name does not compile, but a forgotten one leaves an
  // empty text in the last place.
  static constexpr std::array<std::string_view, 32> names{
      "scan_in_progress",
      "scan_aborted",
      "scan_failed",
      "unreadable",
      "exclusions_or_pruning",
      "authorization_lost",
      "metadata_disabled",
      "metadata_unavailable",
      "metadata_budgeted",
      "cloud_residency_offline",
      "cloud_residency_unknown",
      "package_policy",
      "mount_boundary",
      "boundary_identity_unavailable",
      "apfs_shared_extent_uncertainty",
      "snapshot_attribution_unknown",
      "subtree_scope",
      "capacity_unavailable",
      "capacity_inconsistent",
      "bounded_filter_membership",
      "reclaim_estimate_unknown",
      "enumeration_incomplete",
      "baseline_unavailable",
      "baseline_scope_mismatch",
      "baseline_coverage_unknown",
      "content_verification_not_run",
      "content_verification_in_progress",
      "content_verification_incomplete",
      "content_verification_failed",
      "watch_disabled",
      "watch_degraded",
      "change_history_truncated",
  };
};

// The states an assessment may have while carrying this reason. No reason allows `complete`.
std::set<CompletenessState> allowedStates(CompletenessReason reason);
// Answers for a single pair straight from the table, without building a set as allowedStates does.
bool allowsState(CompletenessReason reason, CompletenessState state) noexcept;

}  // namespace quorrel
