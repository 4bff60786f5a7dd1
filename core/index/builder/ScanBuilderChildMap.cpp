/*
 * Stores a shell's children in a dense array and finds them by name. While the array is small a
 * lookup scans it; past a size limit an open-addressed index with linear probing takes over. Each
 * index slot holds a position plus one, with 0 for empty. Growth, insertion and removal update
 * array and index together, and the count of marked children with them. Growth and removal move
 * entries, so a pointer to a child does not outlive them.
 */
#include "core/index/builder/ScanBuilderChildMap.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

#include "core/index/builder/ScanBuilderNode.h"
#include "core/index/tree/ScanComponentNameTable.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

constexpr std::size_t kFirstCapacity = 8;

}  // namespace

// Mixes the upper half into the lower, so both affect the stored 32 bits: 0x0000000100000003
// becomes 2.
std::uint32_t ScanBuilderChildMap::folded(std::size_t nameHash) noexcept {
  return static_cast<std::uint32_t>(nameHash ^ (nameHash >> 32));
}

// A miss still returns the hash, which the caller can pass to insert to avoid hashing the name
// again.
ScanBuilderChildMap::Lookup ScanBuilderChildMap::lookup(std::string_view name) noexcept {
  const std::size_t nameHash = ScanComponentNameTable::hashOf(name);
  Lookup result{nameHash, folded(nameHash), nullptr};
  if (index_.empty()) {
    for (std::size_t position = 0; position < entries_.size(); ++position) {
      if (entries_[position].nameHash_ == result.hash && entries_[position].name() == name) {
        result.entry = &entries_[position];
        break;
      }
    }
    return result;
  }
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = result.hash & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
    const std::size_t position = index_[slot] - 1;
    // The hash comparison spares most name comparisons; the name still decides, since different
    // names can share a hash.
    if (entries_[position].nameHash_ == result.hash && entries_[position].name() == name) {
      result.entry = &entries_[position];
      break;
    }
  }
  return result;
}

// The position is only a hint: a stale or out-of-range one costs a check, then the search goes by
// name.
ScanBuilderChild* ScanBuilderChildMap::find(std::string_view name, std::size_t position) noexcept {
  if (position < entries_.size() && entries_[position].name() == name) {
    return &entries_[position];
  }
  return find(name);
}

ScanBuilderChild& ScanBuilderChildMap::insert(ScanBuilderChild child) {
  const std::size_t nameHash = ScanComponentNameTable::hashOf(child.name());
  const Lookup absent{nameHash, folded(nameHash), nullptr};
  return insert(std::move(child), absent);
}

// The name must not be in the map already, as duplicates are not checked for. `absent` stays
// usable across the growth because only its hash is read afterwards.
ScanBuilderChild& ScanBuilderChildMap::insert(ScanBuilderChild child, const Lookup& absent) {
  if (entries_.size() == entries_.capacity()) {
    grow();
  }
  entries_.push_back(std::move(child));
  return fileLast(absent);
}

ScanBuilderChild& ScanBuilderChildMap::insert(IndexNode node, const Lookup& absent) {
  if (entries_.size() == entries_.capacity()) {
    grow();
  }
  entries_.emplace_back(ScanBuilderChild::immutable(std::move(node)));
  return fileLast(absent);
}

ScanBuilderChild& ScanBuilderChildMap::fileLast(const Lookup& absent) noexcept {
  ScanBuilderChild& entry = entries_.back();
  entry.nameHash_ = absent.hash;
  markedCount_ += entry.markedChanged_ ? 1 : 0;
  if (!index_.empty()) {
    indexPosition(entries_.size() - 1);
  }
  return entry;
}

// The last entry fills the gap, so removal does not keep the order of the children.
ScanBuilderChild ScanBuilderChildMap::remove(ScanBuilderChild& entry) {
  const auto position = static_cast<std::size_t>(&entry - entries_.data());
  requireInvariant(position < entries_.size(), "removing a child that is not in the map");
  const std::size_t last = entries_.size() - 1;
  if (!index_.empty()) {
    // The index is fixed before any entry moves, because probing reads the hashes in `entries_`.
    // The last entry's slot is looked up after the erase, which may have shifted it. Removing
    // position 1 of 4 turns the slot value 4 into 2.
    eraseIndexSlot(indexSlotOf(position));
    if (position != last) {
      // The last entry moves into the freed position.
      index_[indexSlotOf(last)] = static_cast<std::uint32_t>(position + 1);
    }
  }
  ScanBuilderChild removed(std::move(entries_[position]));
  // The move took the mark along; clearing it keeps the marked count right.
  setMarked(removed, false);
  if (position != last) {
    entries_[position] = std::move(entries_[last]);
    // Move assignment carries content only, so the mark and hash must be copied by hand.
    entries_[position].markedChanged_ = entries_[last].markedChanged_;
    entries_[position].nameHash_ = entries_[last].nameHash_;
  }
  entries_.pop_back();
  return removed;
}

void ScanBuilderChildMap::clear() noexcept {
  entries_.clear();
  // The index keeps its size, matching the capacity the array also keeps.
  std::fill(index_.begin(), index_.end(), 0);
  markedCount_ = 0;
}

void ScanBuilderChildMap::grow() {
  const std::size_t capacity = std::max(kFirstCapacity, entries_.capacity() * 2);
  // Keeps every position plus one within the 32-bit index slots.
  requireInvariant(capacity < std::numeric_limits<std::uint32_t>::max(), "shell with 2^32 children");
  entries_.reserve(capacity);
  if (capacity > kLinearLimit) {
    // Runs before the new entry is appended, so fileLast indexes that entry exactly once.
    rebuildIndex();
  }
}

void ScanBuilderChildMap::rebuildIndex() {
  // At most half full at the largest size.
  index_.assign(std::bit_ceil(entries_.capacity() * 2), 0);
  for (std::size_t position = 0; position < entries_.size(); ++position) {
    indexPosition(position);
  }
}

void ScanBuilderChildMap::indexPosition(std::size_t position) noexcept {
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = entries_[position].nameHash_ & mask;
  while (index_[slot] != 0) {
    slot = (slot + 1) & mask;
  }
  index_[slot] = static_cast<std::uint32_t>(position + 1);
}

std::size_t ScanBuilderChildMap::indexSlotOf(std::size_t position) const noexcept {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = entries_[position].nameHash_ & mask;; slot = (slot + 1) & mask) {
    requireInvariant(index_[slot] != 0, "child missing from its index");
    if (index_[slot] - 1 == position) {
      return slot;
    }
  }
}

void ScanBuilderChildMap::eraseIndexSlot(std::size_t slot) noexcept {
  // Backward-shift deletion keeps every remaining entry reachable from its home slot.
  const std::size_t mask = index_.size() - 1;
  std::size_t hole = slot;
  for (std::size_t next = (hole + 1) & mask; index_[next] != 0; next = (next + 1) & mask) {
    const std::size_t home = entries_[index_[next] - 1].nameHash_ & mask;
    // An entry may stay only if its home lies after the hole, up to its own slot, counting around
    // the end. With 8 slots and homes 2, 2, 4 in slots 2, 3, 4, erasing slot 2 moves the second
    // entry back and leaves the third, and slot 3 becomes empty.
    const bool homeBetweenHoleAndNext = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!homeBetweenHoleAndNext) {
      index_[hole] = index_[next];
      hole = next;
    }
  }
  index_[hole] = 0;
}

}  // namespace quorrel
