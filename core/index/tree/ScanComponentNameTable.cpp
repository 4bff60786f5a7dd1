#include "core/index/tree/ScanComponentNameTable.h"

#include <bit>
#include <limits>
#include <utility>

#include "platform/invariant/Invariant.h"

namespace quorrel {

ScanComponentNameTable::ScanComponentNameTable(std::size_t limit)
    : limit_(limit), mask_(std::bit_ceil(2 * limit) - 1) {
  requireInvariant(mask_ <= std::numeric_limits<std::uint32_t>::max(), "a name table beyond its tags' reach");
}

std::size_t ScanComponentNameTable::slotOf(std::string_view name, std::size_t hash) const noexcept {
  if (!tags_) {
    return npos;
  }
  const std::uint32_t tag = tagOf(hash);
  for (std::size_t index = home(tag);; index = (index + 1) & mask_) {
    if (tags_[index] == 0) {
      return npos;
    }
    if (tags_[index] == tag && entries_[index].view() == name) {
      return index;
    }
  }
}

ScanComponentNameTable::Entry* ScanComponentNameTable::find(std::string_view name, std::size_t hash) noexcept {
  const std::size_t index = slotOf(name, hash);
  return index == npos ? nullptr : &entries_[index];
}

ScanComponentNameTable::Entry& ScanComponentNameTable::insert(std::size_t hash, Entry entry) {
  requireInvariant(!isFull(), "a full name table took a name");
  if (!tags_) {
    tags_ = std::make_unique<std::uint32_t[]>(mask_ + 1);
    entries_ = std::make_unique<Entry[]>(mask_ + 1);
  }
  const std::uint32_t tag = tagOf(hash);
  std::size_t index = home(tag);
  while (tags_[index] != 0) {
    index = (index + 1) & mask_;
  }
  tags_[index] = tag;
  entries_[index] = std::move(entry);
  size_ += 1;
  return entries_[index];
}

// Backward-shift deletion: later slots of the same probe run move up into the gap, so that every
// name stays reachable from its home slot without tombstones.
void ScanComponentNameTable::erase(std::string_view name, std::size_t hash) noexcept {
  std::size_t gap = slotOf(name, hash);
  if (gap == npos) {
    return;
  }
  for (std::size_t next = (gap + 1) & mask_; tags_[next] != 0; next = (next + 1) & mask_) {
    // The slot may fill the gap when its home is not cyclically within (gap, next].
    const std::size_t distanceFromHome = (next - home(tags_[next])) & mask_;
    const std::size_t distanceFromGap = (next - gap) & mask_;
    if (distanceFromHome >= distanceFromGap) {
      tags_[gap] = tags_[next];
      entries_[gap] = std::move(entries_[next]);
      gap = next;
    }
  }
  tags_[gap] = 0;
  entries_[gap] = Entry{};
  size_ -= 1;
}

void ScanComponentNameTable::clear() noexcept {
  if (size_ == 0) {
    return;
  }
  for (std::size_t index = 0; index <= mask_; ++index) {
    if (tags_[index] != 0) {
      tags_[index] = 0;
      entries_[index].name = NodeName();
      entries_[index].nameHolder.reset();
    }
  }
  size_ = 0;
}

}  // namespace quorrel
