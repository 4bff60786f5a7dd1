#pragma once

#include <cstdint>

namespace quorrel {

// Bytes the process's heap holds for its callers now: what malloc handed out and has not got back
// (as the allocator that runs counts it), and the chunks the block allocators mapped themselves.
std::int64_t heapBytesInUse() noexcept;

// Hands memory freed to the heap back to the system, so that a reading of resident memory after it
// shows what is in use rather than what the allocator kept for later.
void returnFreeHeapMemory() noexcept;

}  // namespace quorrel
