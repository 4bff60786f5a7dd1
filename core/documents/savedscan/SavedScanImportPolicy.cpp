/*
 * Clamps limits in make and derives both depth limits from maximumDepth on each call.
 */
#include "core/documents/savedscan/SavedScanImportPolicy.h"

#include <algorithm>

namespace quorrel {

SavedScanImportPolicy SavedScanImportPolicy::make(std::int64_t maximumBytes, std::int64_t maximumNodeCount,
                                                  std::int64_t maximumDepth) noexcept {
  return {std::max<std::int64_t>(maximumBytes, 0), std::max<std::int64_t>(maximumNodeCount, 0),
          std::max<std::int64_t>(maximumDepth, 0)};
}

SavedScanImportPolicy SavedScanImportPolicy::defaultPolicy() noexcept {
  return {64 * 1024 * 1024, kDefaultMaximumNodeCount, 1024};
}

std::int64_t SavedScanImportPolicy::textNestingLimit() const noexcept {
  return std::min(maximumDepth, kMaximumTextNesting);
}

std::int64_t SavedScanImportPolicy::exportTreeDepthLimit() const noexcept {
  // With maximumDepth 1024 the nesting limit is 512 and this gives 255, whose children arrays nest
  // 511 deep; depth 256 would need 513.
  return std::max<std::int64_t>(0, (textNestingLimit() - 1) / 2);
}

}  // namespace quorrel
