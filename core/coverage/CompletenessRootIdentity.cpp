#include "core/coverage/CompletenessRootIdentity.h"

#include "core/coverage/CompletenessAssessmentError.h"

namespace quorrel {

std::expected<CompletenessRootIdentity, CompletenessAssessmentError> CompletenessRootIdentity::make(
    std::string_view text) {
  if (text.empty()) {
    return std::unexpected(CompletenessAssessmentError{CompletenessAssessmentError::EmptyRootIdentity{}});
  }
  if (text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos ||
      text.starts_with("path:")) {
    return std::unexpected(CompletenessAssessmentError{CompletenessAssessmentError::UnsafeRootIdentity{}});
  }
  return CompletenessRootIdentity(std::string(text));
}

}  // namespace quorrel
