#pragma once

#include <cstdint>
#include <vector>

#include "core/analysis/duplicates/records/DuplicateAnalysisIssue.h"

namespace quorrel {

// How much of the trees a run examined and what it skipped. The counters are those of
// DuplicateAnalysisProgress at the end of the run.
struct DuplicateAnalysisCoverage {
  bool isComplete = true;  // exactly when no issue of any code was counted
  std::int64_t visitedNodeCount = 0;
  std::int64_t observedFileCount = 0;
  std::int64_t candidateObjectCount = 0;
  std::int64_t sampledBytes = 0;
  std::int64_t fullyHashedBytes = 0;
  std::vector<DuplicateAnalysisIssue> issues;             // one per counted code, in code order
  std::int64_t physicalExtentUnattributedGroupCount = 0;  // groups without a physical allocation

  friend bool operator==(const DuplicateAnalysisCoverage&, const DuplicateAnalysisCoverage&) = default;
};

}  // namespace quorrel
