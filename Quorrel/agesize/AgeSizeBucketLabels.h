#pragma once

#include <cstdint>
#include <string>

#include "core/analysis/agesize/AgeSizeAnalysisBins.h"

namespace quorrel {

// The names of the age-and-size bins, in a full form (distribution rows, cell labels, help) and
// a compact one (the density grid's headers), and the one byte text of the Age & Size window.

// An age in whole days, months of 30 days or years of 365 days, truncated: "1d" below one day
// (0 included), "29d", "1mo", "1y".
std::string ageDurationLabel(std::int64_t seconds);
std::string ageBinLabel(const FileAgeBinDefinition& bin, bool compact);
std::string sizeBinLabel(const FileSizeBinDefinition& bin, bool compact);

// The file-style byte text, a negative count shown as 0; the compact form has no spaces, except
// in the zero, which reads "Zero KB" everywhere.
std::string ageSizeByteText(std::int64_t bytes);
std::string ageSizeCompactByteText(std::int64_t bytes);

}  // namespace quorrel
