/*
 * Turns the outcome of a duplicates pass into a wire record and moves that record to and from
 * JSON. When sending, from() flattens the engine's result and toJson() writes it; when receiving,
 * fromJson() rebuilds the same struct from the keys toJson() used. Issue records are nested inside
 * the coverage record in both directions, so a key changed in a writer must change in its reader
 * too.
 */
#include "core/cliprotocol/QuorrelCLIDuplicateCoverage.h"

#include "core/analysis/duplicates/records/IsDuplicateAnalysisComplete.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

// Both inner pairs start with a string, so nlohmann::json builds an object here rather than an
// array of arrays.
nlohmann::json QuorrelCLIDuplicateIssue::toJson() const { return {{"code", code}, {"count", count}}; }

JsonResult<QuorrelCLIDuplicateIssue> QuorrelCLIDuplicateIssue::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIDuplicateIssue issue{fields.required<std::string>("code"), fields.required<std::int64_t>("count")};
  // The reader remembers a failed read, so both fields are read first and the half-filled issue is
  // dropped here.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return issue;
}

QuorrelCLIDuplicateCoverage QuorrelCLIDuplicateCoverage::from(const DuplicateAnalysisResult& result,
                                                              const std::optional<ScanCoverageSnapshot>& sourceScan) {
  const DuplicateAnalysisCoverage& coverage = result.coverage;
  // The verdict is computed here from the pass and its source scan together, while the other
  // values are copied unchanged. The count before the limit comes from the result itself, not from
  // its coverage.
  QuorrelCLIDuplicateCoverage converted{
      .isComplete = isDuplicateAnalysisComplete(coverage, sourceScan),
      .visitedNodeCount = coverage.visitedNodeCount,
      .observedFileCount = coverage.observedFileCount,
      .candidateObjectCount = coverage.candidateObjectCount,
      .sampledBytes = coverage.sampledBytes,
      .fullyHashedBytes = coverage.fullyHashedBytes,
      .issues = {},
      .physicalExtentUnattributedGroupCount = coverage.physicalExtentUnattributedGroupCount,
      .verifiedGroupCountBeforeLimit = result.verifiedGroupCountBeforeLimit,
  };
  for (const DuplicateAnalysisIssue& issue : coverage.issues) {
    converted.issues.push_back({std::string(rawValue(issue.code)), issue.count});
  }
  return converted;
}

nlohmann::json QuorrelCLIDuplicateCoverage::toJson() const {
  nlohmann::json json;
  json["isComplete"] = isComplete;
  json["visitedNodeCount"] = visitedNodeCount;
  json["observedFileCount"] = observedFileCount;
  json["candidateObjectCount"] = candidateObjectCount;
  json["sampledBytes"] = sampledBytes;
  json["fullyHashedBytes"] = fullyHashedBytes;
  // Set before the loop so that a pass without issues sends [] instead of leaving out a key that
  // fromJson() reads as required.
  json["issues"] = nlohmann::json::array();
  for (const QuorrelCLIDuplicateIssue& issue : issues) {
    json["issues"].push_back(issue.toJson());
  }
  json["physicalExtentUnattributedGroupCount"] = physicalExtentUnattributedGroupCount;
  setIfPresent(json, "verifiedGroupCountBeforeLimit", verifiedGroupCountBeforeLimit);
  return json;
}

JsonResult<QuorrelCLIDuplicateCoverage> QuorrelCLIDuplicateCoverage::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIDuplicateCoverage coverage{
      .isComplete = fields.required<bool>("isComplete"),
      .visitedNodeCount = fields.required<std::int64_t>("visitedNodeCount"),
      .observedFileCount = fields.required<std::int64_t>("observedFileCount"),
      .candidateObjectCount = fields.required<std::int64_t>("candidateObjectCount"),
      .sampledBytes = fields.required<std::int64_t>("sampledBytes"),
      .fullyHashedBytes = fields.required<std::int64_t>("fullyHashedBytes"),
      .issues = fields.required<std::vector<QuorrelCLIDuplicateIssue>>("issues"),
      .physicalExtentUnattributedGroupCount = fields.required<std::int64_t>("physicalExtentUnattributedGroupCount"),
      .verifiedGroupCountBeforeLimit = fields.optional<std::int64_t>("verifiedGroupCountBeforeLimit"),
  };
  // One check covers the nine reads above; error() is dereferenced only once failed() has said
  // there is one.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return coverage;
}

}  // namespace quorrel
