#pragma once

#include <string_view>

namespace quorrel {

inline constexpr std::string_view memoryTimelineHelpAnchor = "memory-timeline";

// Asks the menu bar for the Memory Timeline window, whether or not diagnostics are on; the window
// explains itself when it has no samples.
void requestMemoryTimelineWindow();

}  // namespace quorrel
