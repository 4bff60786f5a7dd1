/*
 * Hands out event ids from one atomic counter shared by the whole process.
 */
#include "platform/fsevents/FileEventIds.h"

#include <atomic>

namespace quorrel {
namespace {

std::atomic<std::uint64_t>& lastFileEventId() {
  static std::atomic<std::uint64_t> last{0};
  return last;
}

}  // namespace

std::uint64_t FileEventIds::current() noexcept { return lastFileEventId().load(std::memory_order_relaxed); }

// fetch_add returns the old value, so the first id is 1.
std::uint64_t FileEventIds::next() noexcept { return lastFileEventId().fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace quorrel
