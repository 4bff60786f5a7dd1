#pragma once

#include <cstdint>
#include <vector>

#include "core/documents/growth/GrowthEntry.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The Growth tab of the zoomed folder: the starting scan compared against, the folder's change
// since then, and its largest increases and decreases (at most 25 each).
struct GrowthTabModel {
  Timestamp baselineDate{};
  std::int64_t totalDelta = 0;
  std::vector<GrowthEntry> growers;
  std::vector<GrowthEntry> shrinkers;

  friend bool operator==(const GrowthTabModel&, const GrowthTabModel&) = default;
};

}  // namespace quorrel
