#pragma once

#include <string>
#include <vector>

#include "Quorrel/diagnostics/MemoryTimelineRecords.h"

namespace quorrel {

// A scan tick as the timeline window draws it.
struct MemoryTimelineScanTickPresentation {
  std::string id;
  Timestamp recordedAt;
  MemoryTimelineScanTickEdge edge = MemoryTimelineScanTickEdge::start;

  friend bool operator==(const MemoryTimelineScanTickPresentation&, const MemoryTimelineScanTickPresentation&) = default;
};

// What the timeline window draws of one snapshot: the measured samples in numbering order (failed
// readings left out), the scan ticks in time order, and whether anything is there to draw.
struct MemoryTimelinePresentation {
  enum class LoadState { loading, ready, empty };

  LoadState loadState = LoadState::loading;
  std::vector<MemoryTimelineSamplePresentation> samples;
  std::vector<MemoryTimelineScanTickPresentation> scanTicks;

  // Before the first snapshot, and while the window is closed.
  static MemoryTimelinePresentation loading() { return {}; }
  // Ticks alone make it empty: only a measured sample makes it ready.
  static MemoryTimelinePresentation fromSnapshot(const MemoryTimelineSnapshot& snapshot);

  friend bool operator==(const MemoryTimelinePresentation&, const MemoryTimelinePresentation&) = default;
};

}  // namespace quorrel
