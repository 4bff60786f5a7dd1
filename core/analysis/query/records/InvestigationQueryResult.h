#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/analysis/query/records/InvestigationMatch.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// What an investigation query found: how many nodes it examined and passed, and the best of them
// in result order, at most the query's maximumResults.
struct InvestigationQueryResult {
  std::int64_t schemaVersion = 1;  // always 1 from the evaluator
  std::int64_t totalMatched = 0;   // passed the filters, kept or not
  std::int64_t visitedNodes = 0;
  bool truncated = false;  // totalMatched exceeds the query's maximumResults
  std::vector<InvestigationMatch> matches;

  nlohmann::json toJson() const;
  static std::expected<InvestigationQueryResult, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const InvestigationQueryResult&, const InvestigationQueryResult&) = default;
};

}  // namespace quorrel
