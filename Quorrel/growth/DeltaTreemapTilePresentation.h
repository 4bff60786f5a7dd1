#pragma once

#include <string>
#include <string_view>

#include "Quorrel/growth/DeltaTreemapCurrentFact.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The Growth caption of one treemap tile: its name, how it changed since the starting scan, with
// a symbol, its current and starting sizes and the change as short sizes with exact counts, and
// one spoken sentence with the exact counts. Draws nothing.
struct DeltaTreemapTilePresentation {
  std::string title;
  std::string status;
  std::string symbolName;
  std::string current;
  std::string baseline;  // "Unavailable" without a starting size
  std::string delta;     // "Unavailable" without a change
  std::string accessibilityValue;

  // The caption of a tile named `name` (display text) with `fact`, compared with the starting scan
  // of `baselineDate`.
  static DeltaTreemapTilePresentation of(std::string_view name, const DeltaTreemapCurrentFact& fact,
                                         Timestamp baselineDate);

  friend bool operator==(const DeltaTreemapTilePresentation&, const DeltaTreemapTilePresentation&) = default;
};

}  // namespace quorrel
