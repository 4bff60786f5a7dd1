/*
 * Translates between the core completeness assessment and the flat record sent as JSON. Outgoing
 * data goes from core object to record to JSON. Incoming JSON is read in stages, then built into a
 * core assessment so that the core's rules apply, and the record returned is made afresh from that
 * object. An error in an early stage therefore hides those of later ones.
 */
#include "core/cliprotocol/QuorrelCLICompletenessAssessment.h"

#include "core/cliprotocol/QuorrelCLICompletenessReport.h"

#include <set>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

QuorrelCLICompletenessAssessment QuorrelCLICompletenessAssessment::from(const CompletenessAssessment& assessment) {
  const CompletenessBinding& binding = assessment.binding();
  // The version number belongs to the report type, so a report and its assessments share one
  // constant and change version together.
  return QuorrelCLICompletenessAssessment{
      .schemaVersion = QuorrelCLICompletenessReport::currentSchemaVersion,
      .rootIdentity = binding.rootIdentity.opaqueValue(),
      .scope = binding.scope,
      .scanGeneration = binding.scanGeneration,
      .publishedVersion = binding.publishedVersion,
      .subject = assessment.subject(),
      .state = assessment.state(),
      .reasons = assessment.reasons(),
  };
}

// Goes through the factories again because the record's fields are public and may have been
// changed since it was made. The schema version is not looked at, and repeated reasons collapse in
// the set instead of causing an error.
std::expected<CompletenessAssessment, CompletenessAssessmentError> QuorrelCLICompletenessAssessment::coreAssessment()
    const {
  auto identity = CompletenessRootIdentity::make(rootIdentity);
  if (!identity) {
    return std::unexpected(identity.error());
  }
  CompletenessBinding binding{*identity, scope, scanGeneration, publishedVersion};
  return CompletenessAssessment::make(std::move(binding), subject, state,
                                      std::set<CompletenessReason>(reasons.begin(), reasons.end()));
}

nlohmann::json QuorrelCLICompletenessAssessment::toJson() const {
  nlohmann::json json;
  json["schemaVersion"] = schemaVersion;
  json["rootIdentity"] = rootIdentity;
  json["scope"] = rawValue(scope);
  json["scanGeneration"] = scanGeneration;
  json["publishedVersion"] = publishedVersion;
  json["subject"] = rawValue(subject);
  json["state"] = rawValue(state);
  // Creates the array before the loop, so an assessment without reasons writes [] and not a
  // missing key, which fromJson would refuse.
  json["reasons"] = nlohmann::json::array();
  for (CompletenessReason reason : reasons) {
    json["reasons"].push_back(rawValue(reason));
  }
  return json;
}

JsonResult<QuorrelCLICompletenessAssessment> QuorrelCLICompletenessAssessment::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const auto version = fields.required<std::int64_t>("schemaVersion");
  // The failed() test comes first so that a missing or mistyped version is reported as such and
  // not as an unsupported one.
  if (!fields.failed() && version != QuorrelCLICompletenessReport::currentSchemaVersion) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::ruleViolation, "schemaVersion",
                                           "unsupported_schema_version",
                                           "Unsupported completeness assessment schema version."});
  }
  const auto reasonList = fields.required<std::vector<CompletenessReason>>("reasons");
  const std::set<CompletenessReason> reasonSet(reasonList.begin(), reasonList.end());
  // The set drops repeats, so a smaller size reveals them: three listed reasons with two alike
  // leave a set of two, and 2 < 3 is refused.
  if (!fields.failed() && reasonSet.size() < reasonList.size()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::ruleViolation, "reasons", "duplicate_reasons",
                                           "Completeness reasons must not contain duplicates."});
  }
  const auto identityText = fields.required<std::string>("rootIdentity");
  // Stops here so that the identity factory is not given the result of a failed read.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  auto identity = CompletenessRootIdentity::make(identityText);
  if (!identity) {
    return std::unexpected(completenessRuleViolation(identity.error()));
  }
  CompletenessBinding binding{*identity, fields.required<CompletenessScope>("scope"),
                              fields.required<std::uint64_t>("scanGeneration"),
                              fields.required<std::uint64_t>("publishedVersion")};
  const auto subject = fields.required<CompletenessSubject>("subject");
  const auto state = fields.required<CompletenessState>("state");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  auto assessment = CompletenessAssessment::make(std::move(binding), subject, state, reasonSet);
  if (!assessment) {
    return std::unexpected(completenessRuleViolation(assessment.error()));
  }
  // Rebuilding from the core object, not from the fields read above, gives the reasons in the
  // core's order whatever order the input had.
  return from(*assessment);
}

}  // namespace quorrel
