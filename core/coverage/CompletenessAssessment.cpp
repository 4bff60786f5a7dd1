#include "core/coverage/CompletenessAssessment.h"

#include <algorithm>

namespace quorrel {

std::vector<CompletenessReason> sortedByRawValue(const std::set<CompletenessReason>& reasons) {
  std::vector<CompletenessReason> sorted(reasons.begin(), reasons.end());
  std::ranges::sort(sorted, {}, [](CompletenessReason reason) { return rawValue(reason); });
  return sorted;
}

std::expected<CompletenessAssessment, CompletenessAssessmentError> CompletenessAssessment::make(
    CompletenessBinding binding, CompletenessSubject subject, CompletenessState state,
    const std::set<CompletenessReason>& reasons) {
  using Error = CompletenessAssessmentError;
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

}  // namespace quorrel
