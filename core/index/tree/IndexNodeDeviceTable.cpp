#include "core/index/tree/IndexNodeDeviceTable.h"

namespace quorrel {

// Slots fill in order and never change once filled, so a device not in the slots before the first
// free one is in none: the slot a thread claims (or finds claimed for the same device) is the
// device's only one.
std::optional<std::uint8_t> IndexNodeDeviceTable::indexOfAny(std::uint64_t device) noexcept {
  const std::uint64_t complement = ~device;
  if (complement == 0) {
    return std::nullopt;
  }
  for (std::size_t index = 0; index < kCapacity; ++index) {
    std::uint64_t held = slots_[index].load(std::memory_order_acquire);
    if (held == 0 && slots_[index].compare_exchange_strong(held, complement, std::memory_order_acq_rel)) {
      return static_cast<std::uint8_t>(index);
    }
    if (held == complement) {
      return static_cast<std::uint8_t>(index);
    }
  }
  return std::nullopt;
}

}  // namespace quorrel
