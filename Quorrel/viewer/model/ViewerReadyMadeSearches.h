#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/analysis/agesize/AgeSizeAnalysisBins.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "core/analysis/query/records/InvestigationSortDescriptor.h"

namespace quorrel {

// A search the Age and Size window starts from one of its findings: a filter and its order, or
// the ready quick filter `presetID` where one says the same.
struct ViewerReadyMadeSearch {
  std::optional<std::string_view> presetID;  // used instead when the store has it
  InvestigationFilter filter;
  std::vector<InvestigationSortDescriptor> sort;

  friend bool operator==(const ViewerReadyMadeSearch&, const ViewerReadyMadeSearch&) = default;
};

// Each answers none for input it refuses: a negative size, and an age that is negative or not a
// finite number (an infinite bound is beyond what a query holds).

// Files of at least `minimumBytes` not modified for `days` days, largest first.
std::optional<ViewerReadyMadeSearch> largeOldFilesSearch(std::int64_t minimumBytes, double days);
// Files modified within `days` days, newest first.
std::optional<ViewerReadyMadeSearch> recentlyModifiedFilesSearch(double days);
// Files in one cell of the age and size table; none without a bin or for an age bin of future dates.
std::optional<ViewerReadyMadeSearch> ageSizeBinSearch(const std::optional<FileAgeBinDefinition>& age,
                                                      const std::optional<FileSizeBinDefinition>& size);

}  // namespace quorrel
