#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/index/metadata/FilesystemIdentityDomain.h"
#include "core/index/metadata/IdentityEntryBlockAllocator.h"
#include "core/index/tree/HardlinkID.h"
#include "platform/hash/LinearProbing.h"
#include "platform/memory/HugePages.h"

namespace quorrel {

// What marks a free slot of a table keyed by `Key`, and how a key is hashed.
template <typename Key>
struct IdentityKeyTraits;

template <>
struct IdentityKeyTraits<std::uint64_t> {
  // No inode on the primary device has this number; one that does goes to the foreign table.
  static constexpr std::uint64_t free = std::numeric_limits<std::uint64_t>::max();
  // Inode numbers are dense: a multiplicative mix spreads them over the high bits.
  static std::size_t hash(std::uint64_t inode) noexcept { return inode * 0x9E3779B97F4A7C15ULL; }
  // Files made together (a folder's, mostly) are numbered together: each run of eight neighbouring
  // numbers keeps to a stretch of eight slots, so a scan touches a line or two of a table far
  // larger than the cache per folder, not a line per file.
  static std::size_t home(std::uint64_t inode, int slotBits) noexcept {
    constexpr int kRunBits = 3;
    if (slotBits <= kRunBits) {
      return inode & ((std::size_t{1} << slotBits) - 1);
    }
    const std::size_t run = hash(inode >> kRunBits) >> (64 - (slotBits - kRunBits));
    return (run << kRunBits) | (inode & ((std::size_t{1} << kRunBits) - 1));
  }
};

template <>
struct IdentityKeyTraits<HardlinkID> {
  // No item has this identity: the device number is never all ones.
  static constexpr HardlinkID free{std::numeric_limits<std::uint64_t>::max(),
                                   std::numeric_limits<std::uint64_t>::max()};
  static std::size_t hash(const HardlinkID& identity) noexcept { return std::hash<HardlinkID>{}(identity); }
  // The hash's high bits are its best mixed.
  static std::size_t home(const HardlinkID& identity, int slotBits) noexcept {
    return hash(identity) >> (64 - slotBits);
  }
};

// Slots of one flat table keyed by `Key`: side by side in one array whose size is a power of
// two, found by linear probing, at most three quarters full so probe runs stay short. A slot
// holds its key and, when `Entry` is not empty, where the key's value is or a small value itself.
template <typename Key, typename Entry>
class IdentitySlotArray {
 public:
  struct Slot {
    Key key = kFreeKey;
    [[no_unique_address]] Entry entry{};
  };

  static bool isFree(const Slot& slot) noexcept { return slot.key == kFreeKey; }

  std::size_t size() const noexcept { return size_; }
  const std::vector<Slot>& allSlots() const noexcept { return slots_; }

  // Null when `key` has no slot.
  const Slot* find(const Key& key) const noexcept {
    if (slots_.empty()) {
      return nullptr;
    }
    const Slot& slot = slots_[slotFor(key)];
    return isFree(slot) ? nullptr : &slot;
  }
  Slot* find(const Key& key) noexcept { return const_cast<Slot*>(std::as_const(*this).find(key)); }

  // Where the probe for `key` begins (null for an empty table), for a caller that prefetches it
  // before looking `key` up: keys of a scan land at scattered places of a table too large for the
  // cache. (The caller prefetches: a function that only prefetches counts as one without effects,
  // and the compiler drops calls to it.)
  const void* probeStart(const Key& key) const noexcept { return slots_.empty() ? nullptr : &slots_[homeSlot(key)]; }

  // Where `key` is, or where it would go: one probe, whose answer holds until the table changes.
  struct Place {
    std::size_t index = 0;
    bool taken = false;
  };
  Place locate(const Key& key) const noexcept {
    if (slots_.empty()) {
      return {};
    }
    const std::size_t found = slotFor(key);
    return {found, !isFree(slots_[found])};
  }

  // The slot of `key`, made with `entry` when it has none; and whether it was made.
  std::pair<Slot*, bool> emplace(const Key& key, Entry entry) {
    const Place place = locate(key);
    if (place.taken) {
      return {&slots_[place.index], false};
    }
    return {&emplaceAt(place, key, std::move(entry)), true};
  }

  // Makes the slot of `key` where locate found it free.
  Slot& emplaceAt(Place place, const Key& key, Entry entry) {
    if (4 * (size_ + 1) > 3 * slots_.size()) {
      rehash(std::max(kFirstSlotCount, slots_.size() * 2));
      place.index = slotFor(key);
    }
    slots_[place.index] = Slot{key, std::move(entry)};
    size_ += 1;
    return slots_[place.index];
  }

  // Removes the slot of `key`, which has one.
  void remove(const Key& key) {
    const std::size_t left =
        closeLinearProbeHole(slots_, slotFor(key), isFree, [this](const Slot& slot) { return homeSlot(slot.key); });
    slots_[left] = Slot{};
    size_ -= 1;
    if (slots_.size() > kFirstSlotCount && 8 * size_ <= slots_.size()) {
      rehash(slots_.size() / 2);  // gives back what a mass removal (such as compaction) left empty
    }
  }

  void reserve(std::size_t count) {
    if (4 * count > 3 * slots_.size()) {
      rehash(slotCountFor(count));
    }
  }

  // The slot count a table makes room for `count` keys with.
  static std::size_t slotCountFor(std::size_t count) noexcept {
    return std::bit_ceil(std::max<std::size_t>(kFirstSlotCount, count + count / 3 + 1));
  }

  // `slotCount` free slots (a power of two), resident: a table's next slot array. Any thread may
  // make it, ahead of the growth that adopts it.
  static std::vector<Slot> freeSlots(std::size_t slotCount) {
    // A million-entry table is tens of megabytes written at once: made resident in one call, in
    // 2 MiB pages where the kernel can, not faulted in 4 KiB at a time, which was most of a
    // growth's time.
    std::vector<Slot> fresh;
    fresh.reserve(slotCount);
    adviseAndPopulateHugePages(fresh.data(), slotCount * sizeof(Slot));
    fresh.resize(slotCount);
    return fresh;
  }

  // Moves the keys into `grown`, free slots from freeSlots, when it has more slots than the
  // table; returns the slot array the table no longer uses (`grown` itself when not larger).
  std::vector<Slot> adopt(std::vector<Slot> grown) {
    if (grown.size() <= slots_.size()) {
      return grown;
    }
    return replaceSlots(std::move(grown));
  }

 private:
  static constexpr Key kFreeKey = IdentityKeyTraits<Key>::free;
  static constexpr std::size_t kFirstSlotCount = 16;

  std::size_t homeSlot(const Key& key) const noexcept {
    return IdentityKeyTraits<Key>::home(key, std::countr_zero(slots_.size()));
  }
  std::size_t slotFor(const Key& key) const noexcept {
    return linearProbe(slots_, homeSlot(key), isFree, [&key](const Slot& slot) { return slot.key == key; });
  }
  void rehash(std::size_t slotCount) { replaceSlots(freeSlots(slotCount)); }
  // Moves the keys into `fresh`, all free, and returns the array they were in.
  std::vector<Slot> replaceSlots(std::vector<Slot> fresh) {
    std::vector<Slot> old = std::exchange(slots_, std::move(fresh));
    for (Slot& slot : old) {
      if (!isFree(slot)) {
        slots_[slotFor(slot.key)] = std::move(slot);
      }
    }
    return old;
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// A table keyed by file identity (device and inode) for the items of one tree, most of them on
// its primary device. Flat tables: a million entries cost a few allocations and a lookup touches
// one or two cache lines. Items on the primary device are keyed by inode alone, so their slots
// are half as large; the few on other devices sit in a table of their own keyed by both. Values
// sit in a deque apart, so growing a table moves small slots, never the values. A pointer to a
// value holds until the next change to the table. (A set of identities is DeviceScopedIdentitySet.)
template <typename Value>
class DeviceScopedIdentityTable {
  static_assert(!std::is_empty_v<Value>, "a set of identities is a DeviceScopedIdentitySet");

 public:
  DeviceScopedIdentityTable() = default;
  explicit DeviceScopedIdentityTable(FilesystemIdentityDomain domain) : domain_(domain) {}

  const FilesystemIdentityDomain& domain() const noexcept { return domain_; }
  std::size_t size() const noexcept { return primary_.size() + foreign_.size(); }
  bool empty() const noexcept { return size() == 0; }
  // Makes room for `count` entries at once, as a rebuild that expects the size of the table it
  // replaces.
  void reserve(std::size_t count) { primary_.reserve(count); }

  const Value* value(const HardlinkID& identity) const {
    if (const auto inode = primaryInode(identity)) {
      return valueOf(primary_.find(*inode));
    }
    return valueOf(foreign_.find(identity));
  }
  Value* value(const HardlinkID& identity) { return const_cast<Value*>(std::as_const(*this).value(identity)); }
  bool contains(const HardlinkID& identity) const { return value(identity) != nullptr; }
  // Where value(identity) looks first, for an identity on the primary device; else null.
  const void* probeStart(const HardlinkID& identity) const noexcept {
    const auto inode = primaryInode(identity);
    return inode ? primary_.probeStart(*inode) : nullptr;
  }

  // The value of `identity`, made (empty) when it has none; and whether it was made.
  std::pair<Value*, bool> emplace(const HardlinkID& identity) {
    const EntryIndex next = nextEntryIndex();
    const std::optional<std::uint64_t> inode = primaryInode(identity);
    const auto [entry, made] = inode ? emplaceSlot(primary_, *inode, next) : emplaceSlot(foreign_, identity, next);
    if (made) {
      // The deque's last value: no index into it is worked out for a new entry.
      return {&entries_.emplace_back(identity, Value{}).value, true};
    }
    return {valueAt(entry), false};
  }

  void set(const HardlinkID& identity, Value value) { *emplace(identity).first = std::move(value); }

  std::optional<Value> remove(const HardlinkID& identity) {
    const EntryIndex* found = entryIndexOf(identity);
    if (found == nullptr) {
      return std::nullopt;
    }
    const EntryIndex hole = *found;
    std::optional<Value> removed(std::move(entries_[hole].value));
    // The last value fills the hole, so values stay packed.
    if (hole + 1 != entries_.size()) {
      entries_[hole] = std::move(entries_.back());
      if (EntryIndex* moved = entryIndexOf(entries_[hole].identity)) {
        *moved = hole;
      }
    }
    entries_.pop_back();
    if (const std::optional<std::uint64_t> inode = primaryInode(identity)) {
      primary_.remove(*inode);
    } else {
      foreign_.remove(identity);
    }
    return removed;
  }

  // Calls `visit(identity, value)` for every entry, in no particular order.
  template <class Visit>
  void forEach(Visit visit) const {
    for (const Entry& entry : entries_) {
      visit(entry.identity, entry.value);
    }
  }

 private:
  using EntryIndex = std::uint32_t;
  struct Entry {
    HardlinkID identity;
    Value value;
  };

  // The inode that keys `identity` in the primary table, or nothing when it belongs in the
  // foreign one (another device, or the inode that marks a free slot).
  std::optional<std::uint64_t> primaryInode(const HardlinkID& identity) const noexcept {
    if (domain_.primaryDevice && identity.dev == *domain_.primaryDevice &&
        identity.ino != IdentityKeyTraits<std::uint64_t>::free) {
      return identity.ino;
    }
    return std::nullopt;
  }

  EntryIndex nextEntryIndex() const noexcept { return static_cast<EntryIndex>(entries_.size()); }
  template <class SlotArray, class Key>
  static std::pair<EntryIndex, bool> emplaceSlot(SlotArray& table, const Key& key, EntryIndex next) {
    const auto [slot, made] = table.emplace(key, next);
    return {slot->entry, made};
  }
  template <class Slot>
  const Value* valueOf(const Slot* slot) const noexcept {
    return slot == nullptr ? nullptr : valueAt(slot->entry);
  }
  const Value* valueAt(EntryIndex entry) const noexcept { return &entries_[entry].value; }
  Value* valueAt(EntryIndex entry) noexcept { return const_cast<Value*>(std::as_const(*this).valueAt(entry)); }
  // Where the slot of `identity` says its value is; null when it has no slot.
  EntryIndex* entryIndexOf(const HardlinkID& identity) noexcept {
    if (const std::optional<std::uint64_t> inode = primaryInode(identity)) {
      auto* slot = primary_.find(*inode);
      return slot == nullptr ? nullptr : &slot->entry;
    }
    auto* slot = foreign_.find(identity);
    return slot == nullptr ? nullptr : &slot->entry;
  }

  FilesystemIdentityDomain domain_;
  IdentitySlotArray<std::uint64_t, EntryIndex> primary_;
  IdentitySlotArray<HardlinkID, EntryIndex> foreign_;
  std::deque<Entry, IdentityEntryBlockAllocator<Entry>> entries_;
};

}  // namespace quorrel
