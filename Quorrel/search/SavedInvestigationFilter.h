#pragma once

#include <string>

#include "Quorrel/search/InvestigationFilterMode.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A search the user saved under a name.
struct SavedInvestigationFilter {
  Uuid id;
  std::string name;
  InvestigationFilter filter;
  InvestigationFilterMode mode = InvestigationFilterMode::highlightOnly;
  Timestamp createdAt;
  Timestamp updatedAt;

  friend bool operator==(const SavedInvestigationFilter&, const SavedInvestigationFilter&) = default;
};

}  // namespace quorrel
