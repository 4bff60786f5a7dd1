#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorrel {

// One run of a file's physical storage, rounded out to whole file-system blocks: bytes
// [physicalOffset, physicalOffset + length) of the device.
struct DuplicatePhysicalExtent {
  std::uint64_t deviceID = 0;
  std::int64_t physicalOffset = 0;
  std::int64_t length = 0;

  friend bool operator==(const DuplicatePhysicalExtent&, const DuplicatePhysicalExtent&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::DuplicatePhysicalExtent> {
  std::size_t operator()(const quorrel::DuplicatePhysicalExtent& extent) const noexcept;
};
