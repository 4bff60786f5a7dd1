/*
 * Wraps a query's answer with the root, version and time it belongs to, and carries the whole
 * through JSON. make() stamps the contract's schema version, while fromJson() keeps the version it
 * reads. The query and the result are encoded and decoded by their own types.
 */
#include "core/cliprotocol/QuorrelCLIInvestigationQueryResult.h"

#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

QuorrelCLIInvestigationQueryResult QuorrelCLIInvestigationQueryResult::make(std::string rootPath,
                                                                            std::uint64_t publishedVersion,
                                                                            double evaluatedAtUnixSeconds,
                                                                            InvestigationQuery effectiveQuery,
                                                                            InvestigationQueryResult result) {
  // Values are matched to members by position, so a member added to the struct needs its value at
  // the same place here and in fromJson().
  return {QuorrelCLIInvestigationQueryContract::resultSchemaVersion,
          std::move(rootPath),
          publishedVersion,
          evaluatedAtUnixSeconds,
          std::move(effectiveQuery),
          std::move(result)};
}

nlohmann::json QuorrelCLIInvestigationQueryResult::toJson() const {
  nlohmann::json json;
  json["schemaVersion"] = schemaVersion;
  // A path may hold bytes that are not UTF-8, which the JSON library refuses to serialise in a
  // string. fileName() in fromJson() is the matching reader.
  writeFileName(json, "rootPath", rootPath);
  json["publishedVersion"] = publishedVersion;
  json["evaluatedAtUnixSeconds"] = evaluatedAtUnixSeconds;
  json["effectiveQuery"] = effectiveQuery.toJson();
  json["result"] = result.toJson();
  return json;
}

JsonResult<QuorrelCLIInvestigationQueryResult> QuorrelCLIInvestigationQueryResult::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  auto schemaVersion = fields.required<std::int64_t>("schemaVersion");
  auto rootPath = fields.fileName("rootPath");
  auto publishedVersion = fields.required<std::uint64_t>("publishedVersion");
  auto evaluatedAt = fields.required<double>("evaluatedAtUnixSeconds");
  // This and the next read return holders that have no value when decoding fails, so they may be
  // dereferenced only after the failed() check.
  auto effectiveQuery = fields.requiredWith("effectiveQuery", InvestigationQuery::fromJson);
  auto result = fields.requiredWith("result", InvestigationQueryResult::fromJson);
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return QuorrelCLIInvestigationQueryResult{schemaVersion, std::move(rootPath), publishedVersion, evaluatedAt,
                                            std::move(*effectiveQuery), std::move(*result)};
}

}  // namespace quorrel
