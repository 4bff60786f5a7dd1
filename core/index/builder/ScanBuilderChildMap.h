#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/index/builder/ScanBuilderChild.h"
#include "core/index/builder/ScanBuilderRecycledBlocks.h"

namespace quorrel {

// A standard allocator for the children map's arrays: the sizes a folder of a scan needs most (the
// first two sizes of its array of children, and the first index) are recycled, others are not.
template <typename T>
struct ScanBuilderChildMapAllocator {
  using value_type = T;

  ScanBuilderChildMapAllocator() noexcept = default;
  template <typename Other>
  ScanBuilderChildMapAllocator(const ScanBuilderChildMapAllocator<Other>&) noexcept {}  // NOLINT: as std::allocator

  T* allocate(std::size_t count) {
    switch (count * sizeof(T)) {
      case 128:
        return static_cast<T*>(ScanBuilderRecycledBlocks<128>::take());
      case 256:
        return static_cast<T*>(ScanBuilderRecycledBlocks<256>::take());
      default:
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
  }
  void deallocate(T* block, std::size_t count) noexcept {
    switch (count * sizeof(T)) {
      case 128:
        ScanBuilderRecycledBlocks<128>::give(block);
        return;
      case 256:
        ScanBuilderRecycledBlocks<256>::give(block);
        return;
      default:
        ::operator delete(block, count * sizeof(T));
    }
  }

  friend bool operator==(const ScanBuilderChildMapAllocator&, const ScanBuilderChildMapAllocator&) noexcept {
    return true;
  }
};

// The children of a scan builder shell by name (bytes compared as they are), in no particular
// order. Children sit in one dense array, each with a hash of its name; past kLinearLimit entries a
// hash index over them makes lookups constant-time, so a directory of a million entries costs no
// more per insertion than a small one. A lookup hashes the name once and compares names only
// where the hashes agree.
//
// Capacity (what the builder's memory figures count): the number of children the dense array
// holds before it must grow. It is 0 until the first insertion, then 8, and doubles whenever an
// insertion finds the array full; removals never shrink it.
class ScanBuilderChildMap {
 public:
  static constexpr std::size_t kLinearLimit = 8;

  // A looked-up name: its hash and where it was found (nothing when absent). `nameHash` is the
  // name pool's hash of it (ScanComponentNameTable::hashOf), which the pool then takes as it is, so
  // the name is hashed once; `hash` is what this map keeps of it.
  struct Lookup {
    std::size_t nameHash = 0;
    std::uint32_t hash = 0;
    ScanBuilderChild* entry = nullptr;
  };

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  std::size_t capacity() const noexcept { return entries_.capacity(); }
  // How many stored children carry the changed mark (ScanBuilderChild).
  std::size_t markedCount() const noexcept { return markedCount_; }
  std::span<ScanBuilderChild> entries() noexcept { return entries_; }
  std::span<const ScanBuilderChild> entries() const noexcept { return entries_; }

  Lookup lookup(std::string_view name) noexcept;
  ScanBuilderChild* find(std::string_view name) noexcept { return lookup(name).entry; }
  // The same, first trying the child at `position`, where the caller saw it stored: a folder being
  // sealed is found so without hashing its name or probing the index.
  ScanBuilderChild* find(std::string_view name, std::size_t position) noexcept;
  // Where `entry`, one of this map's entries, is stored.
  std::uint32_t positionOf(const ScanBuilderChild& entry) const noexcept {
    return static_cast<std::uint32_t>(&entry - entries_.data());
  }
  const ScanBuilderChild* find(std::string_view name) const noexcept {
    return const_cast<ScanBuilderChildMap*>(this)->lookup(name).entry;
  }
  // Stores `child` under its own name, which a lookup (`absent`) has just found absent; answers
  // where it now lives (valid until the next insertion or removal).
  ScanBuilderChild& insert(ScanBuilderChild child, const Lookup& absent);
  ScanBuilderChild& insert(ScanBuilderChild child);
  // The same for a new sealed node, made a child where it is stored.
  ScanBuilderChild& insert(IndexNode node, const Lookup& absent);
  // Takes out the child stored at `entry`, which must be one of this map's entries; it comes out
  // unmarked.
  ScanBuilderChild remove(ScanBuilderChild& entry);
  // Sets or clears the mark of `entry`, which must be one of this map's entries.
  void setMarked(ScanBuilderChild& entry, bool marked) noexcept {
    if (entry.markedChanged_ != marked) {
      entry.markedChanged_ = marked;
      markedCount_ = marked ? markedCount_ + 1 : markedCount_ - 1;
    }
  }
  // Drops every child; the capacity stays.
  void clear() noexcept;

 private:
  static std::uint32_t folded(std::size_t nameHash) noexcept;
  void grow();
  // Files the entry just added at the end under `absent`'s hash, and counts its mark.
  ScanBuilderChild& fileLast(const Lookup& absent) noexcept;
  void rebuildIndex();
  void indexPosition(std::size_t position) noexcept;
  std::size_t indexSlotOf(std::size_t position) const noexcept;
  void eraseIndexSlot(std::size_t slot) noexcept;

  std::vector<ScanBuilderChild, ScanBuilderChildMapAllocator<ScanBuilderChild>> entries_;
  // Open addressing with linear probing: position + 1, 0 for a free slot. Empty while the
  // capacity is at most kLinearLimit.
  std::vector<std::uint32_t, ScanBuilderChildMapAllocator<std::uint32_t>> index_;
  std::size_t markedCount_ = 0;
};

}  // namespace quorrel
