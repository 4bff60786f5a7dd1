#include "core/cliprotocol/QuorrelCLICompletenessAssessment.h"

#include "core/cliprotocol/QuorrelCLICompletenessReport.h"

namespace quorrel {

QuorrelCLICompletenessAssessment QuorrelCLICompletenessAssessment::from(const CompletenessAssessment& assessment) {
  const CompletenessBinding& binding = assessment.binding();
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

}  // namespace quorrel
