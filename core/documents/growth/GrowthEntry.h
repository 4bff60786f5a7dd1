#pragma once

#include <cstdint>
#include <string>

#include "core/documents/growth/GrowthNode.h"

namespace quorrel {

// One line of the largest growers or shrinkers (GrowthDiff::entries): an item whose size changed,
// by its path below the compared root, its name, the change (current minus starting size) and its
// current size.
struct GrowthEntry {
  std::string path;
  std::string name;
  std::int64_t delta = 0;
  std::int64_t currentSize = 0;
  GrowthNode::Status status = GrowthNode::Status::unchanged;

  friend bool operator==(const GrowthEntry&, const GrowthEntry&) = default;
};

}  // namespace quorrel
