#pragma once

#include <cstdint>
#include <locale>
#include <optional>
#include <string>

#include "Quorrel/diagnostics/MemoryTimelineRecords.h"

namespace quorrel {

// "Quorrel is using 1.5 GB, 9.4% of 16 GB system RAM.": both counts in memory units (each
// clamped to the largest signed 64-bit count), the share with one fractional digit in `locale`
// (0.0 when the total is 0).
std::string memoryUsageSummary(std::uint64_t footprint, std::uint64_t totalSystem,
                               const std::locale& locale = std::locale());

// What the status line's RAM indicator shows of the memory timeline: the app's latest footprint
// and its share of the system's memory, or that it is still being measured. Qt-free.
struct MemoryTimelineStatusButtonContent {
  std::string label;               // "RAM measuring…" or "RAM 1.5 GB (9.4%)"
  std::string help;                // hover help
  std::string accessibilityLabel;

  friend bool operator==(const MemoryTimelineStatusButtonContent&, const MemoryTimelineStatusButtonContent&) = default;

  static constexpr std::string_view identifier = "viewer.memory-timeline";
  static constexpr std::string_view accessibilityHint = "Opens the app-wide Memory Timeline";

  // Only the last sample counts: none when there is none or it has no footprint; a missing total
  // is the installed memory.
  static std::optional<MemoryTimelineMemoryReading> latestReading(const MemoryTimelineSnapshot& snapshot,
                                                                  std::uint64_t installedMemoryBytes);
  static MemoryTimelineStatusButtonContent of(const std::optional<MemoryTimelineMemoryReading>& reading,
                                              const std::locale& locale = std::locale());
};

}  // namespace quorrel
