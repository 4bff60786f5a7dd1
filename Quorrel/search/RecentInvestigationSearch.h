#pragma once

#include "Quorrel/search/InvestigationFilterMode.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A search the user ran lately.
struct RecentInvestigationSearch {
  InvestigationFilter filter;
  InvestigationFilterMode mode = InvestigationFilterMode::highlightOnly;
  Timestamp lastUsedAt;

  friend bool operator==(const RecentInvestigationSearch&, const RecentInvestigationSearch&) = default;
};

}  // namespace quorrel
