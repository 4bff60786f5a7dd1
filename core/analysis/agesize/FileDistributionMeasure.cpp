/*
 * Counts files and sums their bytes without wrapping.
 */
#include "core/analysis/agesize/FileDistributionMeasure.h"

#include <limits>

namespace quorrel {

void FileDistributionMeasure::add(std::int64_t bytes) noexcept {
  fileCount += 1;
  if (allocatedBytesOverflowed) {
    return;
  }
  if (__builtin_add_overflow(allocatedBytes, bytes, &allocatedBytes)) {
    // The builtin has already stored the wrapped sum, so it must be overwritten.
    allocatedBytes = std::numeric_limits<std::int64_t>::max();
    allocatedBytesOverflowed = true;
  }
}

}  // namespace quorrel
