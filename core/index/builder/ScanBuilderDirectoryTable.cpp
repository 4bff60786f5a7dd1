#include "core/index/builder/ScanBuilderDirectoryTable.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

constexpr std::size_t kFirstDirectorySlotCount = 16;

}  // namespace

std::size_t ScanBuilderDirectoryTable::homeSlot(const HardlinkID& identity) const noexcept {
  return std::hash<HardlinkID>{}(identity) & (slots_.size() - 1);
}

std::size_t ScanBuilderDirectoryTable::slotFor(const HardlinkID& identity) const noexcept {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = homeSlot(identity);
  while (slots_[slot].location.parent && slots_[slot].identity != identity) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

const MutableDirectoryLocation* ScanBuilderDirectoryTable::find(const HardlinkID& identity) const noexcept {
  if (slots_.empty()) {
    return nullptr;
  }
  const Slot& slot = slots_[slotFor(identity)];
  return slot.location.parent ? &slot.location : nullptr;
}

const MutableDirectoryLocation& ScanBuilderDirectoryTable::at(const HardlinkID& identity) const noexcept {
  const MutableDirectoryLocation* location = find(identity);
  requireInvariant(location != nullptr, "no directory shell of that identity");
  return *location;
}

void ScanBuilderDirectoryTable::insert_or_assign(const HardlinkID& identity, MutableDirectoryLocation location) {
  requireInvariant(static_cast<bool>(location.parent), "a directory location without a parent");
  if (2 * (size_ + 1) > slots_.size()) {
    grow();
  }
  Slot& slot = slots_[slotFor(identity)];
  if (!slot.location.parent) {
    slot.identity = identity;
    ++size_;
  }
  slot.location = std::move(location);
}

bool ScanBuilderDirectoryTable::erase(const HardlinkID& identity) noexcept {
  if (slots_.empty()) {
    return false;
  }
  std::size_t hole = slotFor(identity);
  if (!slots_[hole].location.parent) {
    return false;
  }
  // Let go of last: its references may free shells.
  const MutableDirectoryLocation leaving = std::move(slots_[hole].location);
  // Backward-shift deletion keeps every remaining entry reachable from its home slot.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t next = (hole + 1) & mask; slots_[next].location.parent; next = (next + 1) & mask) {
    const std::size_t home = homeSlot(slots_[next].identity);
    const bool homeBetweenHoleAndNext = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!homeBetweenHoleAndNext) {
      slots_[hole] = std::move(slots_[next]);
      hole = next;
    }
  }
  slots_[hole].location = {};
  --size_;
  return true;
}

void ScanBuilderDirectoryTable::grow() {
  std::vector<Slot> old(std::max(kFirstDirectorySlotCount, 2 * slots_.size()));
  std::swap(slots_, old);
  for (Slot& slot : old) {
    if (slot.location.parent) {
      slots_[slotFor(slot.identity)] = std::move(slot);
    }
  }
}

}  // namespace quorrel
