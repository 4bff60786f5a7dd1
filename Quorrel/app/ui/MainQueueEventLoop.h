#pragma once

#include "platform/dispatch/MainQueue.h"

namespace quorrel {

// Drains the main queue from the Qt event loop, a slice at a time, so that painting and input
// are served between slices however fast tasks come. Call on the Qt main thread once the
// application exists.
void bindMainQueueToEventLoop(MainQueue& mainQueue);

}  // namespace quorrel
