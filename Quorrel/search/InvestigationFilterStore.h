#pragma once

#include <vector>

#include "Quorrel/search/RecentInvestigationSearch.h"
#include "Quorrel/search/SavedInvestigationFilter.h"
#include "platform/observation/Published.h"

namespace quorrel {

// The saved filters and recent searches that every viewer window of the process shares: one
// store, handed to each window's model, which mirrors both lists through their subscriptions.
// Main queue only.
class InvestigationFilterStore {
 public:
  explicit InvestigationFilterStore(std::vector<SavedInvestigationFilter> initialSavedFilters = {},
                                    std::vector<RecentInvestigationSearch> initialRecentSearches = {})
      : savedFilters(objectWillChange, std::move(initialSavedFilters)),
        recentSearches(objectWillChange, std::move(initialRecentSearches)) {}
  InvestigationFilterStore(const InvestigationFilterStore&) = delete;
  InvestigationFilterStore& operator=(const InvestigationFilterStore&) = delete;

  ObjectWillChange objectWillChange;
  Published<std::vector<SavedInvestigationFilter>> savedFilters;      // in name order
  Published<std::vector<RecentInvestigationSearch>> recentSearches;  // most recent first
};

}  // namespace quorrel
