#include "core/cliprotocol/QuorrelCLICompletenessReport.h"

namespace quorrel {

QuorrelCLICompletenessReport QuorrelCLICompletenessReport::from(const CompletenessAssessmentSet& assessmentSet) {
  QuorrelCLICompletenessReport report;
  report.assessments.reserve(assessmentSet.assessments().size());
  for (const CompletenessAssessment& assessment : assessmentSet.assessments()) {
    report.assessments.push_back(QuorrelCLICompletenessAssessment::from(assessment));
  }
  return report;
}

}  // namespace quorrel
