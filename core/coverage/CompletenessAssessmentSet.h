#pragma once

#include <expected>
#include <vector>

#include "core/coverage/CompletenessAssessment.h"

namespace quorrel {

// The assessments of one publication: all share the set's binding, at most one per subject,
// sorted by the subject's raw value.
class CompletenessAssessmentSet {
 public:
  // Walks the assessments in the given order; the first one bound elsewhere (bindingMismatch,
  // the set's binding as expected) or repeating a subject (duplicateSubject) decides the error.
  static std::expected<CompletenessAssessmentSet, CompletenessAssessmentError> make(
      CompletenessBinding binding, std::vector<CompletenessAssessment> assessments);

  const CompletenessBinding& binding() const noexcept { return binding_; }
  const std::vector<CompletenessAssessment>& assessments() const noexcept { return assessments_; }

  friend bool operator==(const CompletenessAssessmentSet&, const CompletenessAssessmentSet&) = default;

 private:
  CompletenessAssessmentSet(CompletenessBinding binding, std::vector<CompletenessAssessment> assessments)
      : binding_(std::move(binding)), assessments_(std::move(assessments)) {}

  CompletenessBinding binding_;
  std::vector<CompletenessAssessment> assessments_;
};

}  // namespace quorrel
