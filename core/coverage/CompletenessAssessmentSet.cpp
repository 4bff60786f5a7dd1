/*
 * Checks that a list of assessments fits one binding and then orders it by subject. The sort comes
 * after the checks, so the reported error follows the caller's order.
 */
#include "core/coverage/CompletenessAssessmentSet.h"

#include <algorithm>
#include <set>

namespace quorrel {

std::expected<CompletenessAssessmentSet, CompletenessAssessmentError> CompletenessAssessmentSet::make(
    CompletenessBinding binding, std::vector<CompletenessAssessment> assessments) {
  std::set<CompletenessSubject> seen;
  for (const CompletenessAssessment& assessment : assessments) {
    // The binding is checked before the subject, so a repeated subject under a foreign binding is
    // reported as bindingMismatch.
    if (auto matches = assessment.binding().validateMatches(binding); !matches) {
      return std::unexpected(matches.error());
    }
    if (!seen.insert(assessment.subject()).second) {
      return std::unexpected(
          CompletenessAssessmentError{CompletenessAssessmentError::DuplicateSubject{assessment.subject()}});
    }
  }
  std::ranges::sort(assessments, {}, [](const CompletenessAssessment& a) { return rawValue(a.subject()); });
  return CompletenessAssessmentSet(std::move(binding), std::move(assessments));
}

}  // namespace quorrel
