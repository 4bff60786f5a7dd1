/*
 * Bundles the assessments of one set into a versioned report and converts it to and from JSON.
 * Decoding first reads the records, then builds core objects from them to test whether they fit
 * together as one set.
 */
#include "core/cliprotocol/QuorrelCLICompletenessReport.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

QuorrelCLICompletenessReport QuorrelCLICompletenessReport::from(const CompletenessAssessmentSet& assessmentSet) {
  QuorrelCLICompletenessReport report;
  report.assessments.reserve(assessmentSet.assessments().size());
  for (const CompletenessAssessment& assessment : assessmentSet.assessments()) {
    report.assessments.push_back(QuorrelCLICompletenessAssessment::from(assessment));
  }
  return report;
}

nlohmann::json QuorrelCLICompletenessReport::toJson() const {
  nlohmann::json json;
  json["schemaVersion"] = schemaVersion;
  json["assessments"] = nlohmann::json::array();
  for (const QuorrelCLICompletenessAssessment& assessment : assessments) {
    json["assessments"].push_back(assessment.toJson());
  }
  return json;
}

JsonResult<QuorrelCLICompletenessReport> QuorrelCLICompletenessReport::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const auto version = fields.required<std::int64_t>("schemaVersion");
  // A read failure is left for the later check, so it is not mistaken for an unsupported version.
  if (!fields.failed() && version != currentSchemaVersion) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::ruleViolation, "schemaVersion",
                                           "unsupported_schema_version",
                                           "Unsupported completeness report schema version."});
  }
  QuorrelCLICompletenessReport report;
  report.assessments = fields.required<std::vector<QuorrelCLICompletenessAssessment>>("assessments");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  // An empty list is accepted as it is. The return is needed before front() below, which must not
  // be called on an empty vector.
  if (report.assessments.empty()) {
    return report;
  }
  std::vector<CompletenessAssessment> coreAssessments;
  coreAssessments.reserve(report.assessments.size());
  for (const QuorrelCLICompletenessAssessment& assessment : report.assessments) {
    auto core = assessment.coreAssessment();
    if (!core) {
      return std::unexpected(completenessRuleViolation(core.error()));
    }
    coreAssessments.push_back(std::move(*core));
  }
  // The first assessment supplies the binding for the whole set: if it has scan generation 7 and
  // the next has 8, they do not share one binding. It is copied out here because the vector is
  // moved away in the next call.
  CompletenessBinding binding = coreAssessments.front().binding();
  // The set serves as a check and is then dropped; the report keeps the records in the order they
  // were read.
  if (auto set = CompletenessAssessmentSet::make(std::move(binding), std::move(coreAssessments)); !set) {
    return std::unexpected(completenessRuleViolation(set.error()).inside("assessments"));
  }
  return report;
}

}  // namespace quorrel
