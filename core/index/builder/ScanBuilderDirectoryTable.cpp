/*
 * Finds, enters and removes directory locations in a linear-probing hash table whose slots sit in
 * one vector. A lookup starts at the slot the identity hashes to and probes on to the matching
 * slot or a free one; insertion, removal and growth take the same route. A table without slots
 * cannot be probed, so lookup and removal turn back first and insertion grows first.
 */
#include "core/index/builder/ScanBuilderDirectoryTable.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/hash/LinearProbing.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// A power of two, kept so by doubling, because homeSlot masks the hash with the length minus one.
constexpr std::size_t kFirstDirectorySlotCount = 16;

}  // namespace

std::size_t ScanBuilderDirectoryTable::homeSlot(const HardlinkID& identity) const noexcept {
  return std::hash<HardlinkID>{}(identity) & (slots_.size() - 1);
}

std::size_t ScanBuilderDirectoryTable::slotFor(const HardlinkID& identity) const noexcept {
  return linearProbe(slots_, homeSlot(identity), isFree, [&](const Slot& slot) { return slot.identity == identity; });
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
  // With 16 slots the eighth entry still fits (2 * 8 is not above 16) and the ninth doubles them,
  // so a probe can always end at a free slot.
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
  // Entries that had probed past the hole are moved back, or a later lookup would stop at it too
  // early.
  hole = closeLinearProbeHole(slots_, hole, isFree, [&](const Slot& slot) { return homeSlot(slot.identity); });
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
