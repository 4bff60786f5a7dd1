/*
 * Writes a query result with its matches as JSON and reads it back, keeping the matches in their
 * order.
 */
#include "core/analysis/query/records/InvestigationQueryResult.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json InvestigationQueryResult::toJson() const {
  nlohmann::json encoded = nlohmann::json::array();
  for (const InvestigationMatch& match : matches) {
    encoded.push_back(match.toJson());
  }
  return nlohmann::json{
      {"schemaVersion", schemaVersion}, {"totalMatched", totalMatched},  {"visitedNodes", visitedNodes},
      {"truncated", truncated},         {"matches", std::move(encoded)},
  };
}

std::expected<InvestigationQueryResult, JsonDecodeError> InvestigationQueryResult::fromJson(
    const nlohmann::json& json) {
  // Every key is required, so a missing count is a failure and does not become zero. The values
  // are taken as stored: `truncated` is not worked out again from totalMatched, nor is the number
  // of matches compared with it.
  JsonRecordReader fields(json);
  InvestigationQueryResult result{
      .schemaVersion = fields.required<std::int64_t>("schemaVersion"),
      .totalMatched = fields.required<std::int64_t>("totalMatched"),
      .visitedNodes = fields.required<std::int64_t>("visitedNodes"),
      .truncated = fields.required<bool>("truncated"),
      .matches = fields.required<std::vector<InvestigationMatch>>("matches"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return result;
}

}  // namespace quorrel
