#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/index/ScanBuilderChild.h"

namespace quorrel {

// The children of a scan builder shell by name (bytes compared as they are), in no particular
// order. Children sit in one dense array; past kLinearLimit entries a hash index over it makes
// lookups constant-time, so a directory of a million entries costs no more per insertion than a
// small one.
//
// Capacity (what the builder's memory figures count): the number of children the dense array
// holds before it must grow. It is 0 until the first insertion, then 4, and doubles whenever an
// insertion finds the array full; removals never shrink it.
class ScanBuilderChildMap {
 public:
  static constexpr std::size_t kLinearLimit = 8;

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  std::size_t capacity() const noexcept { return entries_.capacity(); }
  std::span<ScanBuilderChild> entries() noexcept { return entries_; }
  std::span<const ScanBuilderChild> entries() const noexcept { return entries_; }

  ScanBuilderChild* find(std::string_view name) noexcept;
  const ScanBuilderChild* find(std::string_view name) const noexcept;
  // Stores `child` under its own name, which the caller has found absent; answers where it now lives
  // (valid until the next insertion or removal).
  ScanBuilderChild& insert(ScanBuilderChild child);
  // Takes out the child stored at `entry`, which must be one of this map's entries.
  ScanBuilderChild remove(ScanBuilderChild& entry);

 private:
  static std::uint32_t hashOf(std::string_view name) noexcept;
  std::size_t findPosition(std::string_view name) const noexcept;  // size() when absent
  void grow();
  void rebuildIndex();
  void indexPosition(std::size_t position, std::uint32_t hash) noexcept;
  std::size_t indexSlotOf(std::size_t position) const noexcept;
  void eraseIndexSlot(std::size_t slot) noexcept;

  std::vector<ScanBuilderChild> entries_;
  // Open addressing with linear probing: (hash << 32) | (position + 1), 0 for a free slot.
  // Empty while the capacity is at most kLinearLimit.
  std::vector<std::uint64_t> index_;
};

}  // namespace quorrel
