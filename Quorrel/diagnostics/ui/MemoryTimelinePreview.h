#pragma once

#include <QImage>

#include <expected>
#include <string>
#include <string_view>

#include "Quorrel/diagnostics/MemoryTimelineRecords.h"

namespace quorrel {

// Two hours of samples every 2 seconds ending at `newest`, rising from about 120 MB to 480 MB with
// a bump during each of three scans, whose start and end ticks come along; 16 GiB installed.
MemoryTimelineSnapshot memoryTimelinePreviewSnapshot(Timestamp newest);
// The newest moment of the preview timeline.
Timestamp memoryTimelinePreviewNewest();

// The Memory Timeline window drawn offscreen at `width` × `height`: "ready" (the timeline above
// with a pinned sample and the pointer on it), "live" (the same, from two hours of this process's
// own memory recorded through the app's sampler and controller on a manual clock), "off", "empty"
// or "loading"; why not for another state.
std::expected<QImage, std::string> memoryTimelinePreviewImage(std::string_view state, int width, int height);

}  // namespace quorrel
