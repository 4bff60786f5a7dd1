/*
 * Builds assessments that satisfy the reason rules and converts them to and from JSON. make()
 * sorts the reasons and then checks them; fromJson() decodes the fields first and hands them to
 * the same function, so decoded values meet the same rules as freshly built ones.
 */
#include "core/coverage/CompletenessAssessment.h"

#include <algorithm>
#include <set>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

std::vector<CompletenessReason> sortedByRawValue(const std::set<CompletenessReason>& reasons) {
  std::vector<CompletenessReason> sorted(reasons.begin(), reasons.end());
  // The set iterates in its own order, not by text, so the copy is sorted through a projection to
  // the raw value.
  std::ranges::sort(sorted, {}, [](CompletenessReason reason) { return rawValue(reason); });
  return sorted;
}

std::expected<CompletenessAssessment, CompletenessAssessmentError> CompletenessAssessment::make(
    CompletenessBinding binding, CompletenessSubject subject, CompletenessState state,
    const std::set<CompletenessReason>& reasons) {
  using Error = CompletenessAssessmentError;
  // Sorting before the checks makes the reported offender depend on text order, so the same input
  // gives the same error even if the enum is rearranged.
  std::vector<CompletenessReason> sorted = sortedByRawValue(reasons);
  if (state == CompletenessState::complete) {
    if (!sorted.empty()) {
      return std::unexpected(Error{Error::CompleteAssessmentHasReasons{}});
    }
    return CompletenessAssessment(std::move(binding), subject, state, {});
  }
  if (sorted.empty()) {
    return std::unexpected(Error{Error::QualifiedAssessmentNeedsReason{}});
  }
  // Every state violation is reported before any subject violation.
  for (CompletenessReason reason : sorted) {
    if (!allowsState(reason, state)) {
      return std::unexpected(Error{Error::InvalidReasonState{reason, state}});
    }
  }
  for (CompletenessReason reason : sorted) {
    if (!allowsReason(subject, reason)) {
      return std::unexpected(Error{Error::InvalidReasonSubject{reason, subject}});
    }
  }
  return CompletenessAssessment(std::move(binding), subject, state, std::move(sorted));
}

nlohmann::ordered_json CompletenessAssessment::toJson() const {
  nlohmann::ordered_json reasons = nlohmann::ordered_json::array();
  for (CompletenessReason reason : reasons_) {
    reasons.push_back(rawValue(reason));
  }
  nlohmann::ordered_json json;
  json["binding"] = binding_.toJson();
  json["subject"] = rawValue(subject_);
  json["state"] = rawValue(state_);
  json["reasons"] = std::move(reasons);
  return json;
}

std::expected<CompletenessAssessment, JsonDecodeError> CompletenessAssessment::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Not const, because the binding is moved out below; it is dereferenced only after the failed()
  // check.
  auto binding = fields.required<CompletenessBinding>("binding");
  const auto subject = fields.required<CompletenessSubject>("subject");
  const auto state = fields.required<CompletenessState>("state");
  const auto reasons = fields.required<std::vector<CompletenessReason>>("reasons");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  // Going through a set drops repeats, so a list naming one reason twice gives the same assessment
  // as a list naming it once.
  auto assessment = make(std::move(*binding), subject, state, std::set<CompletenessReason>(reasons.begin(), reasons.end()));
  if (!assessment) {
    return std::unexpected(completenessRuleViolation(assessment.error()));
  }
  return std::move(*assessment);
}

}  // namespace quorrel
