#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Quorrel/search/RecentInvestigationSearch.h"
#include "Quorrel/search/SavedInvestigationFilter.h"
#include "core/analysis/query/records/InvestigationFilter.h"

namespace quorrel {

// The one-line texts the saved-filter and recent-search rows show of a filter: its first three
// condition labels ("Item kind, Modified age"), " + more" when there are others, and
// "Saved search" for a filter without any.
struct SavedFilterSummary {
  static std::string of(const InvestigationFilter& filter);
  // Labels of the filter's conditions in order, at most `limit`; "Not " marks the first label a
  // negation adds. Stops walking once `limit` are found.
  static void appendConditionLabels(const InvestigationFilter& filter, std::vector<std::string>& labels,
                                    std::size_t limit);
  // "Name: report", "Item kind", ...; a text longer than 48 characters shows its first 47 and "…".
  static std::string conditionLabel(const InvestigationPredicate& predicate);

  static std::string savedRowAccessibleName(const SavedInvestigationFilter& saved);
  static std::string recentRowAccessibleName(const RecentInvestigationSearch& recent);
};

}  // namespace quorrel
