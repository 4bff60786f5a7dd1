#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorrel {

// One column of the age histogram: ages in seconds from the inclusive lower bound up to the
// exclusive upper one. The future bin (files modified after the reference date) has no lower
// bound; the last bin has no upper bound.
struct FileAgeBinDefinition {
  std::string id;  // stable: "age_future", "age_0_86400", ..., "age_gte_5662310400"
  std::optional<std::int64_t> lowerBoundSeconds;
  std::optional<std::int64_t> upperBoundSecondsExclusive;
  bool containsFutureDates = false;

  friend bool operator==(const FileAgeBinDefinition&, const FileAgeBinDefinition&) = default;
};

// One column of the size histogram, in bytes; the last bin has no upper bound.
struct FileSizeBinDefinition {
  std::string id;  // stable: "size_0_1", "size_1_1024", ..., "size_gte_4611686018427387904"
  std::int64_t lowerBoundBytes = 0;
  std::optional<std::int64_t> upperBoundBytesExclusive;

  friend bool operator==(const FileSizeBinDefinition&, const FileSizeBinDefinition&) = default;
};

// The fixed logarithmic bins of the age-and-size analysis, made once per process and shared.
// Ages double from one day (17 boundaries, 86400 × 2^k for k = 0 to 16) between a future bin and
// an open last bin: 19 bins. Sizes start at 1 byte and 1 KiB, then grow fourfold up to 2^62
// (28 boundaries): 29 bins.
struct AgeSizeAnalysisBins {
  static constexpr std::int64_t secondsPerDay = 86'400;
  static constexpr std::size_t ageBoundaryCount = 17;
  static constexpr std::size_t sizeBoundaryCount = 28;
  static constexpr std::size_t ageBinCount = ageBoundaryCount + 2;
  static constexpr std::size_t sizeBinCount = sizeBoundaryCount + 1;

  static constexpr std::array<std::int64_t, ageBoundaryCount> ageBoundaries = [] {
    std::array<std::int64_t, ageBoundaryCount> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
      values[k] = secondsPerDay << k;
    }
    return values;
  }();
  static constexpr std::array<std::int64_t, sizeBoundaryCount> sizeBoundaries = [] {
    std::array<std::int64_t, sizeBoundaryCount> values{};
    values[0] = 1;
    for (std::size_t k = 1; k < values.size(); ++k) {
      values[k] = std::int64_t{1024} << (2 * (k - 1));  // 1 KiB, then fourfold up to 2^62
    }
    return values;
  }();
  static const std::array<FileAgeBinDefinition, ageBinCount>& ageBins();
  static const std::array<FileSizeBinDefinition, sizeBinCount>& sizeBins();

  // The bin of an age in seconds: 0 (future) when negative, else 1 + the boundaries it reaches.
  static std::size_t ageBinIndex(double ageSeconds) noexcept;
  // The bin of a size that is not negative: the number of boundaries it reaches.
  static std::size_t sizeBinIndex(std::int64_t bytes) noexcept;
};

}  // namespace quorrel
