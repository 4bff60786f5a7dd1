/*
 * Assembles the result of a run and derives how many groups the limit left out. Everything is
 * taken by value and moved into the result, which makes the order of the steps in make matter.
 */
#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"

#include <algorithm>
#include <utility>

namespace quorrel {

DuplicateAnalysisResult DuplicateAnalysisResult::make(std::string rootPath, std::vector<VerifiedDuplicateGroup> groups,
                                                      DuplicateAnalysisCoverage coverage,
                                                      std::optional<std::int64_t> verifiedGroupCountBeforeLimit,
                                                      std::optional<std::vector<std::string>> rootPaths,
                                                      std::vector<DuplicateAnalysisRootOutcome> rootOutcomes) {
  // Counted before the groups are moved away below, because a moved-from vector no longer has a
  // dependable size.
  const auto groupCount = static_cast<std::int64_t>(groups.size());
  DuplicateAnalysisResult result;
  // Has to come before rootPath is moved on the next line, since the fallback list copies it. A
  // list that is given but empty is kept empty; only an absent one falls back.
  result.rootPaths = rootPaths ? std::move(*rootPaths) : std::vector<std::string>{rootPath};
  result.rootPath = std::move(rootPath);
  result.rootOutcomes = std::move(rootOutcomes);
  result.groups = std::move(groups);
  // With 3 groups, a given count of 10 stays 10 and leaves 7 omitted, while a given count of 1 is
  // raised to 3 and leaves none.
  result.verifiedGroupCountBeforeLimit = std::max(verifiedGroupCountBeforeLimit.value_or(groupCount), groupCount);
  result.coverage = std::move(coverage);
  return result;
}

std::int64_t DuplicateAnalysisResult::omittedGroupCount() const noexcept {
  return std::max<std::int64_t>(0, verifiedGroupCountBeforeLimit - static_cast<std::int64_t>(groups.size()));
}

}  // namespace quorrel
