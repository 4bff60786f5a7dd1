#pragma once

#include <cstdint>

namespace quorrel {

// What one insertion into a scan builder owes the shells above the one that took it: the change
// of their size and file count. The builder's counters are changed where the insertion is made.
struct ScanBuilderInsertResult {
  std::int64_t delta = 0;
  std::int64_t fileCountDelta = 0;
};

}  // namespace quorrel
