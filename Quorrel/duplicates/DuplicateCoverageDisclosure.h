#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/duplicates/DuplicatePhysicalReclaimSummary.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"
#include "core/coverage/ScanCoverageSnapshot.h"

namespace quorrel {

// The texts above a duplicates result that say how far it reaches: how many verified groups it
// kept, how much of the reclaim figure was measured, and which limits left it short of complete.
// Pure functions of the shown result and the coverage of the scan it worked from.

using DuplicateByteFormatter = std::function<std::string(std::int64_t bytes)>;

// One reason a result is not complete: a short phrase, its full sentence, and its sort rank.
struct DuplicateCoverageLimitation {
  std::string summary;
  std::string detail;
  int rank = 0;
  friend bool operator==(const DuplicateCoverageLimitation&, const DuplicateCoverageLimitation&) = default;
};

// "12,345 duplicate groups", with " · showing S" when the limit dropped some.
std::string duplicateGroupCountText(std::int64_t shownCount, std::int64_t verifiedCount);
std::string duplicateGroupLimitHelpText(std::int64_t shownCount, std::int64_t verifiedCount);
std::string duplicateGroupCountAccessibilityText(std::int64_t shownCount, std::int64_t verifiedCount);

// Lines joined by line feeds; empty when nothing was measured, left out or saturated.
std::string physicalReclaimHelpText(const DuplicatePhysicalReclaimSummary& summary,
                                    const DuplicateByteFormatter& formatBytes);
// None when every group was measured.
std::optional<std::string> unmeasuredReclaimCaption(const DuplicatePhysicalReclaimSummary& summary,
                                                    const DuplicateByteFormatter& formatBytes);

// Sorted by rank, then summary.
std::vector<DuplicateCoverageLimitation> duplicateCoverageLimitations(
    const std::optional<DuplicateAnalysisResult>& result, const std::optional<ScanCoverageSnapshot>& sourceScanCoverage);
// The first two limitations, or "Partial coverage" without any.
std::string duplicateCoverageSummaryText(const std::optional<DuplicateAnalysisResult>& result,
                                         const std::optional<ScanCoverageSnapshot>& sourceScanCoverage);
std::string duplicateCoverageDetailText(const std::optional<DuplicateAnalysisResult>& result,
                                        const std::optional<ScanCoverageSnapshot>& sourceScanCoverage);

}  // namespace quorrel
