#pragma once

#include <string_view>

namespace quorrel {

// The Scan Diagnostics page asks the menu bar for the Memory Timeline window by this request,
// whether or not diagnostics are on; the window explains itself when it has no samples.
inline constexpr std::string_view openMemoryTimelineRequested = "ca.norrick.Quorrel.openMemoryTimelineRequested";
inline constexpr std::string_view memoryTimelineHelpAnchor = "memory-timeline";

void requestMemoryTimelineWindow();

}  // namespace quorrel
