#include "core/coverage/CompletenessBinding.h"

#include "core/coverage/CompletenessAssessmentError.h"

namespace quorrel {

std::expected<void, CompletenessAssessmentError> CompletenessBinding::validateMatches(
    const CompletenessBinding& expected) const {
  if (*this == expected) {
    return {};
  }
  return std::unexpected(CompletenessAssessmentError{CompletenessAssessmentError::BindingMismatch{expected, *this}});
}

}  // namespace quorrel
