/*
 * Finds paths by probing a table whose slots point into an append-only entry list, which in turn
 * points into one byte buffer. Changes go through writable() or rebuild(), so storage shared with
 * another copy is never altered in place. Erasing frees the table slot at once but leaves the
 * entry and its bytes until the next rebuild.
 */
#include "Quorrel/viewerwindow/SelectionPathSet.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "platform/hash/LinearProbing.h"

namespace quorrel {
namespace {

std::size_t selectionPathHash(std::string_view path) { return std::hash<std::string_view>{}(path); }

// Entry 0 is stored as 1, because a low half of 0 marks a free slot whatever the high half holds.
constexpr std::uint64_t selectionSlot(std::size_t entry, std::size_t hash) {
  return (static_cast<std::uint64_t>(hash) & 0xFFFF'FFFF'0000'0000ULL) | static_cast<std::uint32_t>(entry + 1);
}
constexpr std::size_t selectionSlotEntry(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) - 1; }
constexpr bool selectionSlotFree(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) == 0; }

}  // namespace

SelectionPathSet::SelectionPathSet(std::initializer_list<std::string_view> paths) { insert(paths.begin(), paths.end()); }

// The low bits of the hash choose the starting slot and its high half filters candidates, so most
// mismatches are rejected without touching the entry list. The table must be allocated and have a
// free slot for the search for an absent path to end; keeping it at most half full ensures that.
std::size_t SelectionPathSet::Storage::slotOf(std::string_view path, std::size_t hash) const {
  const std::uint64_t high = static_cast<std::uint64_t>(hash) & 0xFFFF'FFFF'0000'0000ULL;
  return linearProbe(table, hash & (table.size() - 1), selectionSlotFree, [&](std::uint64_t held) {
    if ((held & 0xFFFF'FFFF'0000'0000ULL) != high) {
      return false;
    }
    const Entry& entry = entries[selectionSlotEntry(held)];
    return entry.hash == hash && this->path(entry) == path;
  });
}

void SelectionPathSet::Storage::append(std::string_view path, std::size_t hash, std::size_t slot) {
  // The slot takes entries.size() as the index and the entry takes bytes.size() as its offset, so
  // both are read before the matching push or append.
  table[slot] = selectionSlot(entries.size(), hash);
  entries.push_back({bytes.size(), hash, static_cast<std::uint32_t>(path.size()), false});
  bytes.append(path);
  ++live;
}

SelectionPathSet::Storage& SelectionPathSet::writable() {
  if (!storage_) {
    rebuild(0, 0);
  } else if (storage_.use_count() > 1) {
    storage_ = std::make_shared<Storage>(*storage_);
  }
  return *storage_;
}

void SelectionPathSet::reserve(std::size_t count, std::size_t bytes) {
  // Erased entries count as taken: they leave the entry list only at a rebuild.
  const std::size_t entries = storage_ ? storage_->entries.size() - storage_->live : 0;
  if (!storage_ || (std::max(count, size()) + entries) * 2 > storage_->table.size() ||
      storage_->bytes.size() + bytes > storage_->bytes.capacity()) {
    rebuild(std::max(count, size()), bytes);
  }
}

void SelectionPathSet::rebuild(std::size_t count, std::size_t bytes) {
  auto rebuilt = std::make_shared<Storage>();
  // At least 16 slots, and a power of two because slotOf masks with size - 1: a count of 17 gives
  // bit_ceil(34) = 64.
  rebuilt->table.assign(std::bit_ceil(std::max<std::size_t>(16, count * 2)), 0);
  rebuilt->entries.reserve(count);
  if (storage_) {
    for (const Entry& entry : storage_->entries) {
      bytes += entry.erased ? 0 : entry.length;
    }
    rebuilt->bytes.reserve(bytes);
    for (const Entry& entry : storage_->entries) {
      if (!entry.erased) {
        const std::string_view path = storage_->path(entry);
        // Reuses the stored hash, but the slot has to be found afresh since the mask may differ.
        // The old storage stays alive until the loop ends because `path` views its bytes.
        rebuilt->append(path, entry.hash, rebuilt->slotOf(path, entry.hash));
      }
    }
  } else {
    rebuilt->bytes.reserve(bytes);
  }
  storage_ = std::move(rebuilt);
}

bool SelectionPathSet::insert(std::string_view path) {
  const std::size_t hash = selectionPathHash(path);
  if (storage_ && !selectionSlotFree(storage_->table[storage_->slotOf(path, hash)])) {
    return false;
  }
  // Erased entries count towards the load too. With 16 slots and 8 entries, 18 > 16 forces a
  // rebuild: 8 live ones ask for 17 and get 64 slots, while 2 live ones ask for 5 and stay at 16,
  // shedding the 6 erased.
  if (storage_ && (storage_->entries.size() + 1) * 2 > storage_->table.size()) {
    rebuild(storage_->live * 2 + 1, path.size());
  }
  Storage& storage = writable();
  // Probed again, as a rebuild may have moved the free slot found above.
  storage.append(path, hash, storage.slotOf(path, hash));
  return true;
}

bool SelectionPathSet::erase(std::string_view path) {
  // Checked first so that erasing an absent path never copies shared storage.
  if (!contains(path)) {
    return false;
  }
  Storage& storage = writable();
  const std::size_t mask = storage.table.size() - 1;
  const std::size_t slot = storage.slotOf(path, selectionPathHash(path));
  storage.entries[selectionSlotEntry(storage.table[slot])].erased = true;
  --storage.live;
  // Simply emptying the slot would cut the probe chain and hide later paths that had stepped past
  // it. The hole is closed by moving such slots back, guided by each one's home slot, and the slot
  // left over is the one to clear.
  const std::size_t freed = closeLinearProbeHole(storage.table, slot, selectionSlotFree, [&](std::uint64_t held) {
    return storage.entries[selectionSlotEntry(held)].hash & mask;
  });
  storage.table[freed] = 0;
  return true;
}

bool SelectionPathSet::contains(std::string_view path) const {
  return storage_ && !selectionSlotFree(storage_->table[storage_->slotOf(path, selectionPathHash(path))]);
}

SelectionPathSet::Iterator SelectionPathSet::begin() const { return {storage_.get(), 0}; }

SelectionPathSet::Iterator SelectionPathSet::end() const {
  return {storage_.get(), storage_ ? storage_->entries.size() : 0};
}

bool operator==(const SelectionPathSet& left, const SelectionPathSet& right) {
  if (left.storage_ == right.storage_) {
    return true;
  }
  // Neither side holds duplicates, so equal sizes and one-way containment are enough.
  return left.size() == right.size() &&
         std::ranges::all_of(left, [&](std::string_view path) { return right.contains(path); });
}

}  // namespace quorrel
