#include "platform/memory/HugePageArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "platform/memory/HugePages.h"

namespace quorrel {
namespace {

// Small blocks first, so that a document of a few nodes takes no huge page; doubled up to the
// largest, so that a large one takes few blocks.
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kLargestBlockBytes = std::size_t{32} << 20;
constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t kPageBytes = 4096;

constexpr std::size_t roundedUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

HugePageArena::~HugePageArena() {
  for (std::span<std::byte> block : blocks_) {
    ::munmap(block.data(), block.size());
  }
}

void HugePageArena::release() noexcept {
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

void* HugePageArena::allocate(std::size_t bytes) {
  bytes = roundedUp(std::max<std::size_t>(bytes, 1), kAlignment);
  std::lock_guard lock(mutex_);
  if (blocks_.empty() || blocks_.back().size() - used_ < bytes) {
    nextBlockBytes_ = std::clamp(nextBlockBytes_ * 2, kFirstBlockBytes, kLargestBlockBytes);
    const std::size_t blockBytes = roundedUp(std::max(bytes, nextBlockBytes_), kPageBytes);
    void* mapped = ::mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
      throw std::bad_alloc();
    }
    adviseHugePages(mapped, blockBytes);
    blocks_.emplace_back(static_cast<std::byte*>(mapped), blockBytes);
    used_ = 0;
  }
  void* const at = blocks_.back().data() + used_;
  used_ += bytes;
  return at;
}

}  // namespace quorrel
