#include "core/index/tree/SeededNameSet.h"

#include "core/index/tree/ScanComponentNameTable.h"
#include "platform/hash/LinearProbing.h"

namespace quorrel {
namespace {

constexpr std::size_t kFirstSlotCount = 1024;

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
  // At most seven slots in ten taken, so that probes stay short.
  if ((size_ + 1) * 10 > slots_.size() * 7) {
    grow();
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
  if (slots_.empty()) {
    return {};
  }
  const Slot& slot = slots_[slotFor(name, hash)];
  return slot.bytes != nullptr ? std::string_view(slot.bytes, slot.length) : std::string_view();
}

void SeededNameSet::grow() {
  std::vector<Slot> old(slots_.empty() ? kFirstSlotCount : slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.bytes != nullptr) {
      const std::string_view name(slot.bytes, slot.length);
      slots_[slotFor(name, ScanComponentNameTable::hashOf(name))] = slot;
    }
  }
}

}  // namespace quorrel
