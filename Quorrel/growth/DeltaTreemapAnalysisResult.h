#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Quorrel/growth/DeltaTreemapBaseline.h"
#include "Quorrel/growth/DeltaTreemapCurrentFact.h"
#include "Quorrel/growth/DeltaTreemapFacts.h"
#include "core/index/records/NodeKind.h"

namespace quorrel {

// An item of the starting scan that no longer exists. The comparison of visible tiles has room for
// such facts but never reports one: a tile can only show what is there now.
struct DeltaTreemapRemovedFact {
  std::string path;
  NodeKind kind = NodeKind::file;
  std::int64_t baselineSize = 0;
  DeltaTreemapSignedBytes delta;

  friend bool operator==(const DeltaTreemapRemovedFact&, const DeltaTreemapRemovedFact&) = default;
};

// The Growth comparison of a set of visible tiles: one current fact per tile, keyed by its path.
struct DeltaTreemapAnalysisResult {
  DeltaTreemapBaselineState baseline;
  DeltaTreemapFacts currentFactsByPath;
  std::unordered_map<std::string, DeltaTreemapRemovedFact> removedFactsByPath;  // always empty

  friend bool operator==(const DeltaTreemapAnalysisResult&, const DeltaTreemapAnalysisResult&) = default;
};

}  // namespace quorrel
