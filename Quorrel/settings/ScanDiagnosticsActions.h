#pragma once

namespace quorrel {

// Asks the menu bar for the Memory Timeline window, whether or not diagnostics are on; the window
// explains itself when it has no samples.
void requestMemoryTimelineWindow();

}  // namespace quorrel
