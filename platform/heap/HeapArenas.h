#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace quorrel {

// A few arenas of the heap of their own, taken in turn by the threads of a group that allocate side
// by side in bursts (the compute pool's, drawing one picture together). Every other thread shares
// the heap's one arena (JemallocSettings.cpp); a group meeting there at its locks drew a treemap
// some 5% slower. An arena keeps some hundred kilobytes of its own records and partly used slabs,
// so a group has few, each made only once a thread of the group takes it, and kept for the
// process's life (an arena is never handed back to the heap).
// Does nothing on another allocator, or when the heap refuses to make an arena.
class HeapArenas {
 public:
  explicit HeapArenas(std::size_t count);
  HeapArenas(const HeapArenas&) = delete;
  HeapArenas& operator=(const HeapArenas&) = delete;

  // From now on the calling thread, the group's `threadIndex`th, allocates from arena
  // `threadIndex` modulo the count, its heap cache included. Its blocks freed by other threads go
  // back to that arena.
  void bindCallingThread(std::size_t threadIndex);

 private:
  std::mutex mutex_;
  std::vector<std::optional<unsigned>> arenas_;  // the heap's index of each, once made
};

}  // namespace quorrel
