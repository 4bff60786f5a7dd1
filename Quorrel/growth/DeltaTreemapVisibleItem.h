#pragma once

#include <cstdint>
#include <string>

#include "core/index/records/NodeKind.h"

namespace quorrel {

// One visible treemap tile as the Growth comparison takes it: the index's path, kind and current
// allocated size.
struct DeltaTreemapVisibleItem {
  std::string path;
  NodeKind kind = NodeKind::file;
  std::int64_t currentSize = 0;

  friend bool operator==(const DeltaTreemapVisibleItem&, const DeltaTreemapVisibleItem&) = default;
};

}  // namespace quorrel
