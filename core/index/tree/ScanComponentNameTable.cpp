#include "core/index/tree/ScanComponentNameTable.h"

#include <bit>
#include <utility>

#include "platform/invariant/Invariant.h"

namespace quorrel {

ScanComponentNameTable::ScanComponentNameTable(std::size_t limit)
    : limit_(limit), mask_(std::bit_ceil(2 * limit) - 1) {}

std::size_t ScanComponentNameTable::slotOf(std::string_view name, std::size_t hash) const noexcept {
  if (!slots_) {
    return npos;
  }
  for (std::size_t index = home(hash);; index = (index + 1) & mask_) {
    const Slot& slot = slots_[index];
    if (!slot.used) {
      return npos;
    }
    if (slot.hash == hash && slot.entry.name.view() == name) {
      return index;
    }
  }
}

ScanComponentNameTable::Entry* ScanComponentNameTable::find(std::string_view name, std::size_t hash) noexcept {
  const std::size_t index = slotOf(name, hash);
  return index == npos ? nullptr : &slots_[index].entry;
}

void ScanComponentNameTable::insert(std::size_t hash, Entry entry) {
  requireInvariant(!isFull(), "a full name table took a name");
  if (!slots_) {
    slots_ = std::make_unique<Slot[]>(mask_ + 1);
  }
  std::size_t index = home(hash);
  while (slots_[index].used) {
    index = (index + 1) & mask_;
  }
  slots_[index] = {hash, true, std::move(entry)};
  size_ += 1;
}

// Backward-shift deletion: later slots of the same probe run move up into the gap, so that every
// name stays reachable from its home slot without tombstones.
void ScanComponentNameTable::erase(std::string_view name, std::size_t hash) noexcept {
  std::size_t gap = slotOf(name, hash);
  if (gap == npos) {
    return;
  }
  for (std::size_t next = (gap + 1) & mask_; slots_[next].used; next = (next + 1) & mask_) {
    // The slot may fill the gap when its home is not cyclically within (gap, next].
    const std::size_t distanceFromHome = (next - home(slots_[next].hash)) & mask_;
    const std::size_t distanceFromGap = (next - gap) & mask_;
    if (distanceFromHome >= distanceFromGap) {
      slots_[gap] = std::move(slots_[next]);
      gap = next;
    }
  }
  slots_[gap] = Slot{};
  size_ -= 1;
}

void ScanComponentNameTable::clear() noexcept {
  if (size_ == 0) {
    return;
  }
  for (std::size_t index = 0; index <= mask_; ++index) {
    slots_[index] = Slot{};
  }
  size_ = 0;
}

}  // namespace quorrel
