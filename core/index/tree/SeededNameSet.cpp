/*
 * Keeps views of names in one flat array searched by linear probing: the low bits of a hash choose
 * where a probe starts, and its high half rejects most unequal names before their bytes are
 * compared. Insertion, lookup and rehashing share that probe, which for a missing name ends at a
 * free slot, so growth is checked before a name is placed.
 */
#include "core/index/tree/SeededNameSet.h"

#include <algorithm>

#include "core/index/tree/ScanComponentNameTable.h"
#include "platform/hash/LinearProbing.h"

namespace quorrel {
namespace {

constexpr std::size_t kFirstSlotCount = 1024;

// At most seven slots in ten taken, so that probes stay short.
bool exceedsLoad(std::size_t names, std::size_t slots) { return names * 10 > slots * 7; }

}  // namespace

std::size_t SeededNameSet::slotFor(std::string_view name, std::size_t hash) const noexcept {
  const std::uint32_t tag = tagOf(hash);
  return linearProbe(
      slots_, hash & (slots_.size() - 1), [](const Slot& slot) { return slot.bytes == nullptr; },
      [&](const Slot& slot) {
        return slot.tag == tag && slot.length == name.size() && std::string_view(slot.bytes, slot.length) == name;
      });
}

bool SeededNameSet::insert(std::string_view name, std::size_t hash) {
  // An array of no slots is overfull for one name, so the first insertion allocates it. 1024 slots
  // hold 716 names (7160 against 7168); the next insertion doubles them.
  if (exceedsLoad(size_ + 1, slots_.size())) {
    rehash(slots_.empty() ? kFirstSlotCount : slots_.size() * 2);
  }
  Slot& slot = slots_[slotFor(name, hash)];
  if (slot.bytes != nullptr) {
    return false;
  }
  slot = {name.data(), static_cast<std::uint32_t>(name.size()), tagOf(hash)};
  size_ += 1;
  return true;
}

std::string_view SeededNameSet::find(std::string_view name, std::size_t hash) const noexcept {
  // Without slots there is nothing to probe, and size() - 1 would wrap around.
  if (slots_.empty()) {
    return {};
  }
  const Slot& slot = slots_[slotFor(name, hash)];
  return slot.bytes != nullptr ? std::string_view(slot.bytes, slot.length) : std::string_view();
}

void SeededNameSet::reserve(std::size_t names) {
  std::size_t slots = std::max(slots_.size(), kFirstSlotCount);
  while (exceedsLoad(names, slots)) {
    slots *= 2;
  }
  if (slots != slots_.size()) {
    rehash(slots);
  }
}

void SeededNameSet::rehash(std::size_t slotCount) {
  std::vector<Slot> old(slotCount);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.bytes != nullptr) {
      const std::string_view name(slot.bytes, slot.length);
      // A slot keeps half of its hash, so the whole is computed again from the name's bytes, which
      // must still be alive here.
      slots_[slotFor(name, ScanComponentNameTable::hashOf(name))] = slot;
    }
  }
}

}  // namespace quorrel
