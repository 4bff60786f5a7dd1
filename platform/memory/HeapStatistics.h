#pragma once

#include <cstdint>

namespace quorrel {

// Bytes the process's heap holds for its callers now: what malloc handed out and has not got back
// (as the allocator that runs counts it), and the chunks the block allocators mapped themselves.
std::int64_t heapBytesInUse() noexcept;

// Hands memory freed to the heap back to the system, so that a reading of resident memory after it
// shows what is in use rather than what the allocator kept for later.
void returnFreeHeapMemory() noexcept;

// Hands the blocks this thread freed and the allocator keeps for its next allocations back to the
// heap, where any thread can reuse them: for a pool thread about to idle, whose cache would
// otherwise hold them, counted in use, until it works again. Does nothing on another allocator.
void returnThreadCachedBlocks() noexcept;

}  // namespace quorrel
