#pragma once

#include <nlohmann/json.hpp>

#include "Quorrel/search/InvestigationFilterMode.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "platform/json/JsonReader.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A search the user ran lately. The same filter in another mode is another search.
struct RecentInvestigationSearch {
  InvestigationFilter filter;
  InvestigationFilterMode mode = InvestigationFilterMode::highlightOnly;
  Timestamp lastUsedAt;

  // {"filter", "lastUsedAt", "mode"}, the date in seconds since 2001. Every key is required.
  nlohmann::json toJson() const;
  static JsonResult<RecentInvestigationSearch> fromJson(const nlohmann::json& json);

  friend bool operator==(const RecentInvestigationSearch&, const RecentInvestigationSearch&) = default;
};

}  // namespace quorrel
