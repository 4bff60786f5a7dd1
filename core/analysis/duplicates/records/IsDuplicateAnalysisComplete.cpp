/*
 * Combines the engine's own coverage with that of the scan into a single yes or no.
 */
#include "core/analysis/duplicates/records/IsDuplicateAnalysisComplete.h"

namespace quorrel {

bool isDuplicateAnalysisComplete(const std::optional<DuplicateAnalysisCoverage>& coverage,
                                 const std::optional<ScanCoverageSnapshot>& scanCoverage) {
  // Absence of either record means not complete. Each optional is tested before it is
  // dereferenced, so the order of the operands matters.
  return coverage && coverage->isComplete && scanCoverage && scanCoverage->outcome() == ScanCoverageOutcome::complete &&
         scanCoverage->filesystemReadability() == ScanFilesystemReadability::readable &&
         scanCoverage->exclusionDescriptors().empty() && scanCoverage->undescribedExclusionRuleCount() == 0;
}

}  // namespace quorrel
