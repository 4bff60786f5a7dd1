#pragma once

#include <optional>
#include <string>

#include "Quorrel/diagnostics/MemoryTimelineRecords.h"

namespace quorrel {

// The moment under the pointer on the timeline chart: the time the chart resolved, and the
// recorded sample for it when one lies near enough.
struct MemoryTimelineHoverPresentation {
  Timestamp requestedTime;
  std::optional<MemoryTimelineSamplePresentation> sample;

  bool hasSample() const { return sample.has_value(); }

  friend bool operator==(const MemoryTimelineHoverPresentation&, const MemoryTimelineHoverPresentation&) = default;
};

// The hover card's texts, top to bottom. Without a sample only the title and "Memory not
// recorded"; with one the footprint row and, when the installed memory is known, its share.
struct MemoryTimelineHoverCardContent {
  static constexpr std::string_view notRecordedText = "Memory not recorded";
  static constexpr std::string_view footprintLabel = "Quorrel memory";

  std::string title;                          // "Recorded <date>" or "At <date>"
  std::optional<std::string> footprint;       // the byte count; none without a sample
  std::optional<std::string> installedShare;  // "25.0% of installed RAM"

  static MemoryTimelineHoverCardContent of(const MemoryTimelineHoverPresentation& presentation);

  friend bool operator==(const MemoryTimelineHoverCardContent&, const MemoryTimelineHoverCardContent&) = default;
};

// A memory byte count (units of 1,024); counts beyond the signed 64-bit range show as its largest.
std::string memoryTimelineByteCount(std::uint64_t bytes);
// "%.1f% of installed RAM" of footprint over total; none for a total absent or 0.
std::optional<std::string> memoryTimelineInstalledShare(std::uint64_t footprintBytes,
                                                        std::optional<std::uint64_t> totalSystemBytes);
// A moment as the window writes it: the locale's abbreviated date and standard time.
std::string memoryTimelineDate(Timestamp date);

}  // namespace quorrel
