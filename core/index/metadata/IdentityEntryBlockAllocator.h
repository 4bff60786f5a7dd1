#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "core/index/tree/FixedBlockAllocator.h"

namespace quorrel {

// The one block size on offer: a deque of identity table entries asks for its element blocks in
// this size or less.
struct IdentityEntryBlockSizes {
  static constexpr std::array<std::size_t, 1> values{512};
};

// A standard allocator for the deques of identity tables: their element blocks come from memory
// made resident ahead of use (FixedBlockAllocator), so that filling a table with a million
// entries meets no page faults, which on a virtual machine cost more than the insertions; every
// other request (the deque's map) goes to the heap. Stateless: any two compare equal.
template <typename T>
class IdentityEntryBlockAllocator {
 public:
  using value_type = T;

  IdentityEntryBlockAllocator() noexcept = default;
  template <typename U>
  explicit IdentityEntryBlockAllocator(const IdentityEntryBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (fitsBlock(count)) {
      return static_cast<T*>(Blocks::allocate(kBlockBytes));
    }
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* pointer, std::size_t count) noexcept {
    if (fitsBlock(count)) {
      Blocks::deallocate(pointer, kBlockBytes);
    } else {
      std::allocator<T>().deallocate(pointer, count);
    }
  }

  friend bool operator==(const IdentityEntryBlockAllocator&, const IdentityEntryBlockAllocator&) noexcept {
    return true;
  }

 private:
  using Blocks = FixedBlockAllocator<IdentityEntryBlockSizes>;
  static constexpr std::size_t kBlockBytes = IdentityEntryBlockSizes::values.front();
  static_assert(alignof(T) <= 8, "blocks are 8-byte aligned");

  static bool fitsBlock(std::size_t count) noexcept { return count * sizeof(T) <= kBlockBytes; }
};

}  // namespace quorrel
