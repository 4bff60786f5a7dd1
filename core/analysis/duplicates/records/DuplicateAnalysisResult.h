#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/duplicates/records/DuplicateAnalysisCoverage.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisRootOutcome.h"
#include "core/analysis/duplicates/records/VerifiedDuplicateGroup.h"

namespace quorrel {

// What a completed run returns.
struct DuplicateAnalysisResult {
  std::string rootPath;                                    // the first root's path; "" for a run without roots
  std::vector<std::string> rootPaths;                      // every root, in request order
  std::vector<DuplicateAnalysisRootOutcome> rootOutcomes;  // one per root, in request order
  std::vector<VerifiedDuplicateGroup> groups;              // in rank order, at most the result limit
  std::int64_t verifiedGroupCountBeforeLimit = 0;          // never less than the number of groups
  DuplicateAnalysisCoverage coverage;

  // Without `rootPaths` the roots are `rootPath` alone. The count before the limit is the one
  // given when it exceeds the number of groups, else the number of groups.
  static DuplicateAnalysisResult make(std::string rootPath, std::vector<VerifiedDuplicateGroup> groups,
                                      DuplicateAnalysisCoverage coverage,
                                      std::optional<std::int64_t> verifiedGroupCountBeforeLimit = std::nullopt,
                                      std::optional<std::vector<std::string>> rootPaths = std::nullopt,
                                      std::vector<DuplicateAnalysisRootOutcome> rootOutcomes = {});

  // Groups verified but left out by the result limit.
  std::int64_t omittedGroupCount() const noexcept;
  bool hasOmittedGroups() const noexcept { return omittedGroupCount() > 0; }

  friend bool operator==(const DuplicateAnalysisResult&, const DuplicateAnalysisResult&) = default;
};

}  // namespace quorrel
