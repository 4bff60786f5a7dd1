#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/analysis/query/records/InvestigationQueryResult.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The answer to one successful "query.execute": the query as evaluated, over which published
// version of which root, when, and what it found.
struct QuorrelCLIInvestigationQueryResult {
  std::int64_t schemaVersion = 1;  // read back as written
  std::string rootPath;            // exact bytes, through the file-name form
  std::uint64_t publishedVersion = 0;
  double evaluatedAtUnixSeconds = 0;
  InvestigationQuery effectiveQuery;
  InvestigationQueryResult result;

  // Always with the contract's result schema version, whatever the query's or result's own.
  static QuorrelCLIInvestigationQueryResult make(std::string rootPath, std::uint64_t publishedVersion,
                                                 double evaluatedAtUnixSeconds, InvestigationQuery effectiveQuery,
                                                 InvestigationQueryResult result);

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIInvestigationQueryResult> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIInvestigationQueryResult&,
                         const QuorrelCLIInvestigationQueryResult&) = default;
};

}  // namespace quorrel
