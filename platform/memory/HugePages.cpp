/*
 * Shrinks a byte range to the whole pages inside it and passes only those to madvise, since the
 * rounded range never touches neighbouring memory.
 */
#include "platform/memory/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace quorrel {
namespace {

constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kSmallPageBytes = std::uintptr_t{4} << 10;

}  // namespace

void adviseHugePages(void* data, std::size_t bytes) noexcept {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // With 4 MiB starting at address 3 MiB, first is 4 MiB and last is 6 MiB: one huge page.
  const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePageBytes - 1);
  if (first < last) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
}

void adviseAndPopulateHugePages(void* data, std::size_t bytes) noexcept {
  // The advice must come first, because populating already picks the page size.
  adviseHugePages(data, bytes);
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kSmallPageBytes - 1) & ~(kSmallPageBytes - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kSmallPageBytes - 1);
  if (first < last) {
    static_cast<void>(::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE));
  }
}

}  // namespace quorrel
