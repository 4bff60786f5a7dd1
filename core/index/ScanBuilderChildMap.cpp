/*
 * Keeps children in a dense vector and, once that grows past the linear limit, a hash table of
 * positions into it. Lookups scan the vector while the table is empty and probe it otherwise.
 * Insertion and removal must update both together, because each occupied slot names a position
 * that has to hold the child with that hash. Names are read from the children themselves, so the
 * table has to be adjusted before a child is moved away.
 */
#include "core/index/ScanBuilderChildMap.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

#include "core/index/ScanBuilderNode.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

constexpr std::size_t kFirstCapacity = 4;

std::string_view nameOf(const ScanBuilderChild& child) noexcept {
  return child.isMutable() ? child.shell().name.view() : child.sealed().name().view();
}

std::uint32_t hashPart(std::uint64_t slot) noexcept { return static_cast<std::uint32_t>(slot >> 32); }

// Undoes the offset of one that keeps position 0 distinct from a free slot. It must not be given a
// free slot, where the subtraction would wrap.
std::size_t positionPart(std::uint64_t slot) noexcept {
  return static_cast<std::size_t>(static_cast<std::uint32_t>(slot)) - 1;
}

}  // namespace

std::uint32_t ScanBuilderChildMap::hashOf(std::string_view name) noexcept {
  const std::size_t hash = std::hash<std::string_view>{}(name);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::size_t ScanBuilderChildMap::findPosition(std::string_view name) const noexcept {
  if (index_.empty()) {
    for (std::size_t position = 0; position < entries_.size(); ++position) {
      if (nameOf(entries_[position]) == name) {
        return position;
      }
    }
    return entries_.size();
  }
  const std::uint32_t hash = hashOf(name);
  const std::size_t mask = index_.size() - 1;
  // Stops at the first free slot, and one exists because the table has at least twice as many
  // slots as the vector has room for. Its power-of-two size lets the mask wrap the probe.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t entry = index_[slot];
    if (entry == 0) {
      return entries_.size();
    }
    // Comparing the stored hashes first spares reading a child's name for nearly every mismatch.
    if (hashPart(entry) == hash && nameOf(entries_[positionPart(entry)]) == name) {
      return positionPart(entry);
    }
  }
}

ScanBuilderChild* ScanBuilderChildMap::find(std::string_view name) noexcept {
  const std::size_t position = findPosition(name);
  return position == entries_.size() ? nullptr : &entries_[position];
}

const ScanBuilderChild* ScanBuilderChildMap::find(std::string_view name) const noexcept {
  const std::size_t position = findPosition(name);
  return position == entries_.size() ? nullptr : &entries_[position];
}

ScanBuilderChild& ScanBuilderChildMap::insert(ScanBuilderChild child) {
  // Growing first may create the table from the existing children alone; the new one is added
  // below. The ninth child raises the capacity from 8 to 16 and so brings in a table of 32 slots.
  if (entries_.size() == entries_.capacity()) {
    grow();
  }
  // Hashes the name before the child is moved from; the 0 is not used while there is no table.
  const std::uint32_t hash = index_.empty() ? 0 : hashOf(nameOf(child));
  entries_.push_back(std::move(child));
  if (!index_.empty()) {
    indexPosition(entries_.size() - 1, hash);
  }
  return entries_.back();
}

ScanBuilderChild ScanBuilderChildMap::remove(ScanBuilderChild& entry) {
  const auto position = static_cast<std::size_t>(&entry - entries_.data());
  requireInvariant(position < entries_.size(), "removing a child that is not in the map");
  const std::size_t last = entries_.size() - 1;
  if (!index_.empty()) {
    // Both slot searches read names from entries_, so they precede the moves. The last entry's
    // slot is looked up only after the erasure, which may have shifted it.
    eraseIndexSlot(indexSlotOf(position));
    if (position != last) {
      // The last entry moves into the freed position.
      index_[indexSlotOf(last)] -= last - position;
    }
  }
  ScanBuilderChild removed(std::move(entries_[position]));
  if (position != last) {
    entries_[position] = std::move(entries_[last]);
    entries_[position].setMarkedChanged(entries_[last].isMarkedChanged());
  }
  entries_.pop_back();
  return removed;
}

void ScanBuilderChildMap::grow() {
  const std::size_t capacity = std::max(kFirstCapacity, entries_.capacity() * 2);
  entries_.reserve(capacity);
  if (capacity > kLinearLimit) {
    rebuildIndex();
  }
}

void ScanBuilderChildMap::rebuildIndex() {
  // At most half full at the largest size.
  index_.assign(std::bit_ceil(entries_.capacity() * 2), 0);
  for (std::size_t position = 0; position < entries_.size(); ++position) {
    indexPosition(position, hashOf(nameOf(entries_[position])));
  }
}

void ScanBuilderChildMap::indexPosition(std::size_t position, std::uint32_t hash) noexcept {
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = hash & mask;
  while (index_[slot] != 0) {
    slot = (slot + 1) & mask;
  }
  index_[slot] = (std::uint64_t{hash} << 32) | (position + 1);
}

std::size_t ScanBuilderChildMap::indexSlotOf(std::size_t position) const noexcept {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = hashOf(nameOf(entries_[position])) & mask;; slot = (slot + 1) & mask) {
    requireInvariant(index_[slot] != 0, "child missing from its index");
    // Matches by position, not name, since positions are unique in the table.
    if (positionPart(index_[slot]) == position) {
      return slot;
    }
  }
}

void ScanBuilderChildMap::eraseIndexSlot(std::size_t slot) noexcept {
  // Backward-shift deletion keeps every remaining entry reachable from its home slot.
  const std::size_t mask = index_.size() - 1;
  std::size_t hole = slot;
  for (std::size_t next = (hole + 1) & mask; index_[next] != 0; next = (next + 1) & mask) {
    const std::size_t home = hashPart(index_[next]) & mask;
    // An entry may stay only if its home lies after the hole, up to its own slot; otherwise a
    // probe from its home would stop at the hole. The second form handles wrapping: with the hole
    // at 30 of 32 slots and an entry in slot 1, home 31 stays and home 30 moves.
    const bool homeBetweenHoleAndNext = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!homeBetweenHoleAndNext) {
      index_[hole] = index_[next];
      hole = next;
    }
  }
  index_[hole] = 0;
}

}  // namespace quorrel
