#pragma once

#include <expected>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessAssessmentError.h"
#include "core/coverage/CompletenessBinding.h"
#include "core/coverage/CompletenessBoundEvidence.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"

namespace quorrel {

// Qualifies figures built on optional item metadata ("optional_metadata") from the metadata
// coverage of the publication they were computed under.
struct FilesystemMetadataCompletenessAdapter {
  // Evidence of another binding is bindingMismatch(expected, evidence's). Otherwise, first match:
  // policy disabled: unavailable, metadata_disabled; any budget-exceeded observation: partial,
  // metadata_budgeted; any unavailable observation: partial, metadata_unavailable; no observation:
  // unavailable, metadata_unavailable; else complete.
  static std::expected<CompletenessAssessment, CompletenessAssessmentError> assessment(
      const CompletenessBoundEvidence<FilesystemMetadataCoverage>& evidence, const CompletenessBinding& expectedBinding);
};

}  // namespace quorrel
