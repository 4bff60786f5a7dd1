/*
 * Threads whose indexes agree modulo the count share one arena.
 */
#include "platform/heap/HeapArenas.h"

#include <algorithm>

#include "platform/heap/Jemalloc.h"

namespace quorrel {
namespace {

std::optional<unsigned> createdArena() noexcept {
  unsigned index = 0;
  std::size_t length = sizeof index;
  if (mallctl("arenas.create", &index, &length, nullptr, 0) != 0) {
    return std::nullopt;
  }
  return index;
}

}  // namespace

// At least one slot, so the modulo below never divides by zero.
HeapArenas::HeapArenas(std::size_t count) : arenas_(std::max<std::size_t>(count, 1)) {}

void HeapArenas::bindCallingThread(std::size_t threadIndex) {
  if (!runsOnJemalloc()) {
    return;
  }
  std::optional<unsigned> arena;
  {
    const std::lock_guard lock(mutex_);
    std::optional<unsigned>& slot = arenas_[threadIndex % arenas_.size()];
    if (!slot) {
      // Created under the lock, so a slot gets one arena; after a refusal it stays empty and the
      // next thread tries again.
      slot = createdArena();
    }
    arena = slot;
  }
  if (arena) {
    static_cast<void>(mallctl("thread.arena", nullptr, nullptr, &*arena, sizeof *arena));
  }
}

}  // namespace quorrel
