#pragma once

#include <string>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// One scan root of a run: its absolute path and the published root node of its index. The engine
// only reads the snapshot.
struct DuplicateAnalysisRootSnapshot {
  std::string rootPath;
  IndexNode snapshot;
};

}  // namespace quorrel
