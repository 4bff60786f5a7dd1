#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/diagnostics/MemoryTimelineRecords.h"

namespace quorrel {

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
  // The help and the accessibility label carry the governor's memory summary.
  static MemoryTimelineStatusButtonContent of(const std::optional<MemoryTimelineMemoryReading>& reading);
};

}  // namespace quorrel
