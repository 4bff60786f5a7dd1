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
#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/LinearProbing.h"

namespace quorrel {

// A table keyed by file identity (device and inode) for the items of one tree, most of them on
// its primary device. A flat table: slots side by side in one array, found by linear probing, so
// a million entries cost a few allocations and a lookup touches one or two cache lines. A slot
// holds the identity and where its value is; values sit in a deque of their own, so growing the
// table moves 24-byte slots, never the values. A pointer to a value holds until the next change
// to the table. Value may be empty (a set): then slots hold identities alone.
template <typename Value>
class DeviceScopedIdentityTable {
 public:
  DeviceScopedIdentityTable() = default;
  explicit DeviceScopedIdentityTable(FilesystemIdentityDomain domain) : domain_(domain) {}

  const FilesystemIdentityDomain& domain() const noexcept { return domain_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // Makes room for `count` entries at once, as a rebuild that expects the size of the table it
  // replaces.
  void reserve(std::size_t count) {
    if (!fits(count)) {
      rehash(std::bit_ceil(std::max<std::size_t>(kFirstSlotCount, count + count / 3 + 1)));
    }
  }

  const Value* value(const HardlinkID& identity) const {
    if (slots_.empty()) {
      return nullptr;
    }
    const Slot& slot = slots_[slotFor(identity)];
    return slot.identity == identity ? valueOf(slot) : nullptr;
  }
  Value* value(const HardlinkID& identity) { return const_cast<Value*>(std::as_const(*this).value(identity)); }
  bool contains(const HardlinkID& identity) const { return value(identity) != nullptr; }

  // The value of `identity`, made (empty) when it has none; and whether it was made.
  std::pair<Value*, bool> emplace(const HardlinkID& identity) {
    std::size_t found = slots_.empty() ? 0 : slotFor(identity);
    if (!slots_.empty() && slots_[found].identity == identity) {
      return {valueOf(slots_[found]), false};
    }
    if (!fits(size_ + 1)) {
      rehash(std::max(kFirstSlotCount, slots_.size() * 2));
      found = slotFor(identity);
    }
    slots_[found].identity = identity;
    if constexpr (kStoresValues) {
      slots_[found].entry = static_cast<std::uint32_t>(entries_.size());
      entries_.push_back({identity, Value{}});
    }
    size_ += 1;
    return {valueOf(slots_[found]), true};
  }

  void set(const HardlinkID& identity, Value value) { *emplace(identity).first = std::move(value); }

  std::optional<Value> remove(const HardlinkID& identity) {
    if (slots_.empty()) {
      return std::nullopt;
    }
    const std::size_t found = slotFor(identity);
    if (slots_[found].identity != identity) {
      return std::nullopt;
    }
    std::optional<Value> removed(std::move(*valueOf(slots_[found])));
    if constexpr (kStoresValues) {
      // The last value fills the hole, so values stay packed.
      const std::uint32_t hole = slots_[found].entry;
      if (hole + 1 != entries_.size()) {
        entries_[hole] = std::move(entries_.back());
        slots_[slotFor(entries_[hole].identity)].entry = hole;
      }
      entries_.pop_back();
    }
    const std::size_t left = closeLinearProbeHole(slots_, found, isFree, [this](const Slot& slot) {
      return homeSlot(slot.identity);
    });
    slots_[left] = Slot{};
    size_ -= 1;
    if (slots_.size() > kFirstSlotCount && 8 * size_ <= slots_.size()) {
      rehash(slots_.size() / 2);  // gives back what a mass removal (such as compaction) left empty
    }
    return removed;
  }

  // Calls `visit(identity, value)` for every entry, in no particular order.
  template <class Visit>
  void forEach(Visit visit) const {
    if constexpr (kStoresValues) {
      for (const Entry& entry : entries_) {
        visit(entry.identity, entry.value);
      }
    } else {
      for (const Slot& slot : slots_) {
        if (!isFree(slot)) {
          visit(slot.identity, emptyValue_);
        }
      }
    }
  }

  // For string values: stored strings of 16 bytes or more, kept by the owner of a string table.
  std::int64_t heapBackedStringValueCount = 0;
  std::uint64_t heapBackedStringValueUTF8ByteCount = 0;
  std::uint64_t heapBackedStringValueEstimatedBytes = 0;

 private:
  static constexpr bool kStoresValues = !std::is_empty_v<Value>;
  // No item has this identity: the device number is never all ones.
  static constexpr HardlinkID kFreeIdentity{std::numeric_limits<std::uint64_t>::max(),
                                            std::numeric_limits<std::uint64_t>::max()};
  static constexpr std::size_t kFirstSlotCount = 16;

  struct NoEntry {};
  struct Slot {
    HardlinkID identity = kFreeIdentity;
    [[no_unique_address]] std::conditional_t<kStoresValues, std::uint32_t, NoEntry> entry{};
  };
  struct Entry {
    HardlinkID identity;
    Value value;
  };

  static bool isFree(const Slot& slot) noexcept { return slot.identity == kFreeIdentity; }
  // At most three quarters full, so probe runs stay short.
  bool fits(std::size_t count) const noexcept { return 4 * count <= 3 * slots_.size(); }

  const Value* valueOf(const Slot& slot) const noexcept {
    if constexpr (kStoresValues) {
      return &entries_[slot.entry].value;
    } else {
      return &emptyValue_;
    }
  }
  Value* valueOf(const Slot& slot) noexcept { return const_cast<Value*>(std::as_const(*this).valueOf(slot)); }

  std::size_t homeSlot(const HardlinkID& identity) const noexcept {
    // The hash's high bits are its best mixed.
    return std::hash<HardlinkID>{}(identity) >> (64 - std::countr_zero(slots_.size()));
  }
  std::size_t slotFor(const HardlinkID& identity) const noexcept {
    return linearProbe(slots_, homeSlot(identity), isFree,
                       [&identity](const Slot& slot) { return slot.identity == identity; });
  }
  void rehash(std::size_t slotCount) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slotCount));
    for (const Slot& slot : old) {
      if (!isFree(slot)) {
        slots_[slotFor(slot.identity)] = slot;
      }
    }
  }

  FilesystemIdentityDomain domain_;
  std::vector<Slot> slots_;
  std::deque<Entry> entries_;
  [[no_unique_address]] Value emptyValue_{};  // what every entry of a set holds
  std::size_t size_ = 0;
};

}  // namespace quorrel
