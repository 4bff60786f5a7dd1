#pragma once

#include <memory>

namespace quorrel {

class ScanBuilder;

// Lets go of a scan builder the actor is done with (its tree published or given up). Its
// temporaries are a good part of a scan's peak: freed on the calling thread they would stay in that
// thread's allocator cache, counted in use, and their pages resident until the allocator next
// tidies up, which an idle app may not do for long. So the cache goes back to the heap at once,
// and the pages to the system on a worker (that takes system calls), never on the caller's queue.
struct DroppedScanBuilderRelease {
  // Does nothing when `builder` is null.
  static void release(std::unique_ptr<ScanBuilder> builder);
};

}  // namespace quorrel
