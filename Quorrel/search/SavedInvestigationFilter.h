#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "Quorrel/search/InvestigationFilterMode.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "platform/json/JsonReader.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A search the user saved under a name. Identified by `id`; the name is kept trimmed.
struct SavedInvestigationFilter {
  Uuid id;
  std::string name;
  InvestigationFilter filter;
  InvestigationFilterMode mode = InvestigationFilterMode::highlightOnly;
  Timestamp createdAt;
  Timestamp updatedAt;  // when its name, filter or mode was last set

  // {"createdAt", "filter", "id", "mode", "name", "updatedAt"}: dates in seconds since 2001, the
  // id in upper case. Every key is required.
  nlohmann::json toJson() const;
  static JsonResult<SavedInvestigationFilter> fromJson(const nlohmann::json& json);

  friend bool operator==(const SavedInvestigationFilter&, const SavedInvestigationFilter&) = default;
};

}  // namespace quorrel
