#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/index/metadata/FilesystemIdentityDomain.h"
#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/LinearProbing.h"

namespace quorrel {

// A table keyed by file identity (device and inode) for the items of one tree, most of them on
// its primary device. A flat table: entries side by side in one array, found by linear probing,
// so a million of them cost one allocation and a lookup touches one or two cache lines. A
// pointer to a value holds until the next change to the table. Value may be empty (a set).
template <typename Value>
class DeviceScopedIdentityTable {
 public:
  DeviceScopedIdentityTable() = default;
  explicit DeviceScopedIdentityTable(FilesystemIdentityDomain domain) : domain_(domain) {}

  const FilesystemIdentityDomain& domain() const noexcept { return domain_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // Makes room for `count` entries at once, as a rebuild that expects the size of the table it
  // replaces or a scan that knows how many items it found so far.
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
    return slot.identity == identity ? &slot.value : nullptr;
  }
  Value* value(const HardlinkID& identity) { return const_cast<Value*>(std::as_const(*this).value(identity)); }
  bool contains(const HardlinkID& identity) const { return value(identity) != nullptr; }

  // The value of `identity`, made (empty) when it has none; and whether it was made.
  std::pair<Value*, bool> emplace(const HardlinkID& identity) {
    std::size_t found = slots_.empty() ? 0 : slotFor(identity);
    if (!slots_.empty() && slots_[found].identity == identity) {
      return {&slots_[found].value, false};
    }
    if (!fits(size_ + 1)) {
      rehash(std::max(kFirstSlotCount, slots_.size() * 2));
      found = slotFor(identity);
    }
    slots_[found].identity = identity;
    size_ += 1;
    return {&slots_[found].value, true};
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
    std::optional<Value> removed(std::move(slots_[found].value));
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
    for (const Slot& slot : slots_) {
      if (!isFree(slot)) {
        visit(slot.identity, slot.value);
      }
    }
  }

  // For string values: stored strings of 16 bytes or more, kept by the owner of a string table.
  std::int64_t heapBackedStringValueCount = 0;
  std::uint64_t heapBackedStringValueUTF8ByteCount = 0;
  std::uint64_t heapBackedStringValueEstimatedBytes = 0;

 private:
  // No item has this identity: the device number is never all ones.
  static constexpr HardlinkID kFreeIdentity{std::numeric_limits<std::uint64_t>::max(),
                                            std::numeric_limits<std::uint64_t>::max()};
  static constexpr std::size_t kFirstSlotCount = 16;

  struct Slot {
    HardlinkID identity = kFreeIdentity;
    [[no_unique_address]] Value value{};
  };

  static bool isFree(const Slot& slot) noexcept { return slot.identity == kFreeIdentity; }
  // At most three quarters full, so probe runs stay short.
  bool fits(std::size_t count) const noexcept { return 4 * count <= 3 * slots_.size(); }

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
    for (Slot& slot : old) {
      if (!isFree(slot)) {
        slots_[slotFor(slot.identity)] = std::move(slot);
      }
    }
  }

  FilesystemIdentityDomain domain_;
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace quorrel
