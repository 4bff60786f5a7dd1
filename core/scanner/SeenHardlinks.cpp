#include "core/scanner/SeenHardlinks.h"

#include <bit>
#include <functional>

namespace quorrel {

bool SeenHardlinks::insert(HardlinkID identity) {
  if (identity == HardlinkID{}) {
    const bool isNew = !holdsEmptyKey_;
    holdsEmptyKey_ = true;
    return isNew;
  }
  // Grown at three quarters full: linear probes stay short, and the slots stay dense.
  if (4 * (size_ + 1) > 3 * slots_.size()) {
    grow();
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = slotOf(identity);; slot = (slot + 1) & mask) {
    if (slots_[slot] == identity) {
      return false;
    }
    if (slots_[slot] == HardlinkID{}) {
      slots_[slot] = identity;
      size_ += 1;
      return true;
    }
  }
}

std::size_t SeenHardlinks::slotOf(const HardlinkID& identity) const noexcept {
  // The hash's top bits: its last step is a multiplication, whose low bits mix the least.
  return std::hash<HardlinkID>{}(identity) >> shift_;
}

void SeenHardlinks::grow() {
  std::vector<HardlinkID> old(slots_.empty() ? kFirstSlotCount : 2 * slots_.size());
  old.swap(slots_);
  shift_ = static_cast<unsigned>(64 - std::countr_zero(slots_.size()));
  const std::size_t mask = slots_.size() - 1;
  for (const HardlinkID& identity : old) {
    if (identity == HardlinkID{}) {
      continue;
    }
    std::size_t slot = slotOf(identity);
    while (slots_[slot] != HardlinkID{}) {
      slot = (slot + 1) & mask;
    }
    slots_[slot] = identity;
  }
}

}  // namespace quorrel
