#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What became of a request to rescan one item or folder of a live volume.
enum class VolumeTargetedRescanOutcome {
  started,                   // rescanned, queued without debounce, or the one item re-read
  queuedUntilScanCompletes,  // waits for the running scan
  coveredByInFlightRescan,   // a running or pending rescan already covers it
  escalatedToFullRescan,     // became a rescan of the whole root
  rejectedExcluded,
  rejectedOutsideRoot,
  rejectedUnavailable,  // shutting down, unavailable, unreadable in time, or nothing changed
};

template <>
struct RawValueNames<VolumeTargetedRescanOutcome> {
  static constexpr std::array<std::string_view, 7> names{
      "started",           "queued_until_scan_completes", "covered_by_in_flight_rescan", "escalated_to_full_rescan",
      "rejected_excluded", "rejected_outside_root",       "rejected_unavailable"};
};

}  // namespace quorrel
