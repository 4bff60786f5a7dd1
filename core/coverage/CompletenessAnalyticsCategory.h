#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessState.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// A coarse, anonymous summary of one assessment: its state and the most telling group of its
// reasons.
struct CompletenessAnalyticsCategory {
  enum class ReasonCategory {
    none,
    scan,
    access,
    metadata,
    cloud,
    traversal,
    boundary,
    storage,
    scope,
    reclaim,
    baseline,
    analysis,
    watch,
  };

  CompletenessState state;
  ReasonCategory reasonCategory;

  // The first category, in the order access, cloud, storage, reclaim, baseline, analysis, watch,
  // metadata, boundary, traversal, scope, scan, that one of the reasons belongs to; none for a
  // complete assessment.
  static CompletenessAnalyticsCategory of(const CompletenessAssessment& assessment);

  // {"state": "...", "reasonCategory": "..."}
  nlohmann::ordered_json toJson() const;
  static std::expected<CompletenessAnalyticsCategory, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const CompletenessAnalyticsCategory&, const CompletenessAnalyticsCategory&) = default;
};

template <>
struct RawValueNames<CompletenessAnalyticsCategory::ReasonCategory> {
  static constexpr std::array<std::string_view, 13> names{
      "none",    "scan",  "access",  "metadata", "cloud",    "traversal", "boundary",
      "storage", "scope", "reclaim", "baseline", "analysis", "watch",
  };
};

// The analytics group each reason belongs to.
CompletenessAnalyticsCategory::ReasonCategory analyticsCategory(CompletenessReason reason) noexcept;

}  // namespace quorrel

template <>
struct std::hash<quorrel::CompletenessAnalyticsCategory> {
  std::size_t operator()(const quorrel::CompletenessAnalyticsCategory& category) const noexcept {
    return static_cast<std::size_t>(category.state) * 31 + static_cast<std::size_t>(category.reasonCategory);
  }
};
