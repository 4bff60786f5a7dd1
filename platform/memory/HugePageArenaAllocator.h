#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/memory/HugePageArena.h"

namespace quorrel {

// A standard allocator that draws from a HugePageArena, or from the ordinary heap when it holds
// none (as made by default). For containers built in bulk and dropped whole: what a container
// frees in an arena is reclaimed only with the arena, which lives as long as any allocator of
// it. A copy of a container takes the ordinary heap, so that it never holds the arena of the
// original; a moved or swapped container takes its allocator along, and a container moved from
// keeps holding the arena (as allocators must) until it is dropped or assigned. Costs one
// pointer per container; allocators of no arena touch no reference count.
template <typename T>
class HugePageArenaAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  HugePageArenaAllocator() noexcept = default;
  // An allocator of a new, empty arena.
  static HugePageArenaAllocator ofNewArena() { return HugePageArenaAllocator(new HugePageArena()); }

  HugePageArenaAllocator(const HugePageArenaAllocator& other) noexcept : HugePageArenaAllocator(other.arena_) {}
  template <typename U>
  explicit HugePageArenaAllocator(const HugePageArenaAllocator<U>& other) noexcept
      : HugePageArenaAllocator(other.arena_) {}
  HugePageArenaAllocator& operator=(HugePageArenaAllocator other) noexcept {
    std::swap(arena_, other.arena_);
    return *this;
  }
  ~HugePageArenaAllocator() {
    if (arena_ != nullptr) {
      arena_->release();
    }
  }

  T* allocate(std::size_t count) {
    if (arena_ == nullptr) {
      return std::allocator<T>().allocate(count);
    }
    if (count > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>())) {
      throw std::bad_array_new_length();
    }
    static_assert(alignof(T) <= alignof(std::max_align_t), "the arena aligns for fundamental types only");
    return static_cast<T*>(arena_->allocate(count * sizeof(T)));
  }
  void deallocate(T* pointer, std::size_t count) noexcept {
    if (arena_ == nullptr) {
      std::allocator<T>().deallocate(pointer, count);
    }
  }

  HugePageArenaAllocator select_on_container_copy_construction() const noexcept { return {}; }

  friend bool operator==(const HugePageArenaAllocator& left, const HugePageArenaAllocator& right) noexcept {
    return left.arena_ == right.arena_;
  }

 private:
  template <typename>
  friend class HugePageArenaAllocator;

  explicit HugePageArenaAllocator(HugePageArena* arena) noexcept : arena_(arena) {
    if (arena_ != nullptr) {
      arena_->retain();
    }
  }

  HugePageArena* arena_ = nullptr;
};

}  // namespace quorrel
