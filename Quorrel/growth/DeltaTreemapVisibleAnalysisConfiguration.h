#pragma once

#include <cstdint>

namespace quorrel {

// The limits that keep a Growth comparison of the visible tiles responsive: how many tiles, how
// many path-prefix nodes, and how many counted steps between two looks at the stop request. A
// stride of 0 never looks; a negative one acts like its absolute value.
struct DeltaTreemapVisibleAnalysisConfiguration {
  std::int64_t maximumTargets = 50'000;
  std::int64_t maximumPrefixNodes = 250'000;
  std::int64_t cancellationCheckStride = 256;

  friend bool operator==(const DeltaTreemapVisibleAnalysisConfiguration&,
                         const DeltaTreemapVisibleAnalysisConfiguration&) = default;
};

}  // namespace quorrel
