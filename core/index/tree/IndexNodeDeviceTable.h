#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quorrel {

// The few devices a process's trees span, each named by a 4-bit index, so that a node storage can
// keep its device and a small inode in 4 bytes instead of 6 or more. Index 0 is device 0 from the
// start, so that the zero numbers of a storage whose identity was cleared read back as zeros.
// Devices are only ever added (the first use of a device takes the next free slot) and never
// removed; a device that finds the table full is kept in full by the storages that carry it.
//
// Lock-free: readers load one slot; several threads may add devices at once, and a device added by
// two of them at once gets one slot.
class IndexNodeDeviceTable {
 public:
  static constexpr std::size_t kCapacity = 16;

  // The table every storage of the process names its devices in.
  static IndexNodeDeviceTable& shared() noexcept {
    static constinit IndexNodeDeviceTable table;
    return table;
  }

  // The index of `device`, which takes the next free slot when it is new; none when the table is
  // full (device 0 and 15 others), or for the one number no slot can hold (2^64 - 1).
  // Inline for the device at index 1, the first a process meets after device 0, which nearly
  // every storage carries.
  std::optional<std::uint8_t> indexOf(std::uint64_t device) noexcept {
    const std::uint64_t complement = ~device;
    if (complement != 0 && slots_[1].load(std::memory_order_acquire) == complement) [[likely]] {
      return 1;
    }
    return indexOfAny(device);
  }
  // The device at an index indexOf handed out.
  std::uint64_t deviceAt(std::uint8_t index) const noexcept { return ~slots_[index].load(std::memory_order_acquire); }

 private:
  std::optional<std::uint8_t> indexOfAny(std::uint64_t device) noexcept;

  // Each slot holds its device's complement, so that the zero every slot starts with means free.
  std::array<std::atomic<std::uint64_t>, kCapacity> slots_{{~std::uint64_t{0}}};
};

}  // namespace quorrel
