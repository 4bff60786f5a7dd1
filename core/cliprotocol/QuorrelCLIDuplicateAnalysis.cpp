/*
 * Writes a duplicate-analysis job with its progress, coverage and page of groups as one JSON
 * object, and reads it back. Nested records convert themselves, and this code places them under
 * their keys.
 */
#include "core/cliprotocol/QuorrelCLIDuplicateAnalysis.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIDuplicateAnalysis::toJson() const {
  nlohmann::json json;
  json["schemaVersion"] = schemaVersion;
  // The root path takes the file-name form because a path need not be valid UTF-8, which a plain
  // JSON string requires. Decoding reads it with the matching fileName().
  writeFileName(json, "rootPath", rootPath);
  json["publishedVersion"] = publishedVersion;
  json["state"] = state;
  json["phase"] = phase;
  json["minimumLogicalBytes"] = minimumLogicalBytes;
  json["progress"] = progress.toJson();
  setRecordIfPresent(json, "sourceScanCoverage", sourceScanCoverage);
  setRecordIfPresent(json, "coverage", coverage);
  // Tests whether a list is present, not whether it has entries: a results page without groups
  // writes [], while a reply that carries no page has no "groups" key. Creating the array before
  // the loop keeps the two apart.
  if (groups) {
    json["groups"] = nlohmann::json::array();
    for (const QuorrelCLIDuplicateGroup& group : *groups) {
      json["groups"].push_back(group.toJson());
    }
  }
  setIfPresent(json, "nextCursor", nextCursor);
  json["startedAtUnixSeconds"] = startedAtUnixSeconds;
  setIfPresent(json, "finishedAtUnixSeconds", finishedAtUnixSeconds);
  return json;
}

JsonResult<QuorrelCLIDuplicateAnalysis> QuorrelCLIDuplicateAnalysis::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The initializers run in member order. Optional members missing from the input stay empty, so a
  // job without "finishedAtUnixSeconds" decodes with no end time and not with 0.
  QuorrelCLIDuplicateAnalysis analysis{
      .schemaVersion = fields.required<std::int64_t>("schemaVersion"),
      .rootPath = fields.fileName("rootPath"),
      .publishedVersion = fields.required<std::uint64_t>("publishedVersion"),
      .state = fields.required<std::string>("state"),
      .phase = fields.required<std::string>("phase"),
      .minimumLogicalBytes = fields.required<std::int64_t>("minimumLogicalBytes"),
      .progress = fields.required<DuplicateAnalysisProgress>("progress"),
      .sourceScanCoverage = fields.optional<QuorrelCLIScanCoverage>("sourceScanCoverage"),
      .coverage = fields.optional<QuorrelCLIDuplicateCoverage>("coverage"),
      .groups = fields.optional<std::vector<QuorrelCLIDuplicateGroup>>("groups"),
      .nextCursor = fields.optional<std::string>("nextCursor"),
      .startedAtUnixSeconds = fields.required<double>("startedAtUnixSeconds"),
      .finishedAtUnixSeconds = fields.optional<double>("finishedAtUnixSeconds"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return analysis;
}

}  // namespace quorrel
