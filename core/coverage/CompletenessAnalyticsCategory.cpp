/*
 * Reduces an assessment to its state plus one group that stands for all its reasons. A lookup
 * table maps each reason to a group, and a priority list decides which group wins when the reasons
 * fall into several. Both tables depend on the enums they mirror and have to change together with
 * them.
 */
#include "core/coverage/CompletenessAnalyticsCategory.h"

#include <algorithm>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

using Category = CompletenessAnalyticsCategory::ReasonCategory;

// Category per reason, in the reasons' declaration order.
constexpr std::array<Category, 32> kCategoryOfReason{
    Category::scan,       // scan_in_progress
    Category::scan,       // scan_aborted
    Category::scan,       // scan_failed
    Category::scan,       // unreadable
    Category::scan,       // exclusions_or_pruning
    Category::access,     // authorization_lost
    Category::metadata,   // metadata_disabled
    Category::metadata,   // metadata_unavailable
    Category::metadata,   // metadata_budgeted
    Category::cloud,      // cloud_residency_offline
    Category::cloud,      // cloud_residency_unknown
    Category::traversal,  // package_policy
    Category::boundary,   // mount_boundary
    Category::boundary,   // boundary_identity_unavailable
    Category::storage,    // apfs_shared_extent_uncertainty
    Category::reclaim,    // snapshot_attribution_unknown
    Category::scope,      // subtree_scope
    Category::storage,    // capacity_unavailable
    Category::storage,    // capacity_inconsistent
    Category::scope,      // bounded_filter_membership
    Category::reclaim,    // reclaim_estimate_unknown
    Category::scan,       // enumeration_incomplete
    Category::baseline,   // baseline_unavailable
    Category::baseline,   // baseline_scope_mismatch
    Category::baseline,   // baseline_coverage_unknown
    Category::analysis,   // content_verification_not_run
    Category::analysis,   // content_verification_in_progress
    Category::analysis,   // content_verification_incomplete
    Category::analysis,   // content_verification_failed
    Category::watch,      // watch_disabled
    Category::watch,      // watch_degraded
    Category::watch,      // change_history_truncated
};

// Searched from front to back by of(), so an earlier entry hides a later one. Each group except
// none is listed; a group left out here could not be reported, and its reasons could fall through
// to none.
constexpr std::array<Category, 12> kPriority{
    Category::access,   Category::cloud,     Category::storage, Category::reclaim,
    Category::baseline, Category::analysis,  Category::watch,   Category::metadata,
    Category::boundary, Category::traversal, Category::scope,   Category::scan,
};

}  // namespace

Category analyticsCategory(CompletenessReason reason) noexcept {
  // The reason's numeric value is the index, with no range check, so it must be a declared
  // enumerator. The sixth reason, authorization_lost, has index 5 and yields access.
  return kCategoryOfReason[static_cast<std::size_t>(reason)];
}

CompletenessAnalyticsCategory CompletenessAnalyticsCategory::of(const CompletenessAssessment& assessment) {
  // The outer loop runs over groups, not reasons, so the order of the stored reasons has no
  // influence. With scan_failed and cloud_residency_offline, access finds no match, cloud matches
  // next, and scan is not reached.
  for (Category category : kPriority) {
    const bool present = std::ranges::any_of(
        assessment.reasons(), [category](CompletenessReason reason) { return analyticsCategory(reason) == category; });
    if (present) {
      return {assessment.state(), category};
    }
  }
  return {assessment.state(), Category::none};
}

nlohmann::ordered_json CompletenessAnalyticsCategory::toJson() const {
  nlohmann::ordered_json json;
  json["state"] = rawValue(state);
  json["reasonCategory"] = rawValue(reasonCategory);
  return json;
}

std::expected<CompletenessAnalyticsCategory, JsonDecodeError> CompletenessAnalyticsCategory::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Braced initialisers are evaluated left to right, so state is read before reasonCategory. The
  // pair is returned only once failed() has been checked.
  const CompletenessAnalyticsCategory category{fields.required<CompletenessState>("state"),
                                               fields.required<ReasonCategory>("reasonCategory")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return category;
}

}  // namespace quorrel
