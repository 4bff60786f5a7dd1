/*
 * Converts a query result to and from JSON, passing each match to the match type's own conversion.
 * The matches keep their order in both directions, so the ranking survives a round trip. All five
 * members are required when reading, and the first one that fails ends the decoding with its
 * error.
 */
#include "core/analysis/query/InvestigationQueryResult.h"

#include "platform/json/JsonReader.h"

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
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  // The version is only read and carried along; no value is refused or treated differently here.
  auto schemaVersion = object->required("schemaVersion", decodeJsonInt64);
  if (!schemaVersion) {
    return std::unexpected(schemaVersion.error());
  }
  auto totalMatched = object->required("totalMatched", decodeJsonInt64);
  if (!totalMatched) {
    return std::unexpected(totalMatched.error());
  }
  auto visitedNodes = object->required("visitedNodes", decodeJsonInt64);
  if (!visitedNodes) {
    return std::unexpected(visitedNodes.error());
  }
  auto truncated = object->required("truncated", decodeJsonBool);
  if (!truncated) {
    return std::unexpected(truncated.error());
  }
  auto matches = object->required(
      "matches", [](const nlohmann::json& array) { return decodeJsonArray(array, InvestigationMatch::fromJson); });
  if (!matches) {
    return std::unexpected(matches.error());
  }
  // Filled by position: the first three values are all 64-bit integers, so swapping two of them,
  // or reordering the members of the struct, would still compile and mix up the counts.
  return InvestigationQueryResult{*schemaVersion, *totalMatched, *visitedNodes, *truncated, std::move(*matches)};
}

}  // namespace quorrel
