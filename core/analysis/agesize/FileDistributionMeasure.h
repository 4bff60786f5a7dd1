#pragma once

#include <cstdint>

namespace quorrel {

// How many files fell into one part of a distribution and how many bytes they take. The byte sum
// saturates at the largest signed 64-bit value instead of wrapping; `allocatedBytesOverflowed`
// then says the figure is a floor, and stays set.
struct FileDistributionMeasure {
  std::int64_t fileCount = 0;
  std::int64_t allocatedBytes = 0;
  bool allocatedBytesOverflowed = false;

  // Counts one file of `bytes` (never negative: such files are not analysed).
  void add(std::int64_t bytes) noexcept;

  friend bool operator==(const FileDistributionMeasure&, const FileDistributionMeasure&) = default;
};

}  // namespace quorrel
