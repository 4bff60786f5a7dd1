#pragma once

#include <optional>

#include "core/analysis/duplicates/records/DuplicateAnalysisCoverage.h"
#include "core/coverage/ScanCoverageSnapshot.h"

namespace quorrel {

// A duplicates result is complete only when the engine examined everything it was asked to and
// the scan it worked from was itself complete: whole, readable, and excluding nothing, described
// or not. The one test of it: the window, the viewer's completeness and the command line's
// report all ask here.
bool isDuplicateAnalysisComplete(const std::optional<DuplicateAnalysisCoverage>& coverage,
                                 const std::optional<ScanCoverageSnapshot>& scanCoverage);

}  // namespace quorrel
