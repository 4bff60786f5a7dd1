#pragma once

#include <cstdint>

#include "core/index/records/NodeKind.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

// One 64-bit word holding a node's kind and file count:
//   bits 0-1  NodeKind (0 file, 1 directory, 2 symlink; 3 is invalid and stops the process)
//   bit 2     identity known: device and inode hold the item's numbers (else both are 0)
//   bit 3     reserved: nothing sets or reads it; every copy of a storage writes it as 0
//   bits 4-63 file count, 0 to 2^60 - 1
struct PackedNodeKindAndFileCount {
  static constexpr std::uint64_t kKindMask = 0b11;
  static constexpr std::uint64_t kIdentityBit = 0b100;
  static constexpr std::uint64_t kReservedBit = 0b1000;
  static constexpr unsigned kFileCountShift = 4;
  static constexpr std::uint64_t kMaximumFileCount = (std::uint64_t{1} << 60) - 1;

  std::uint64_t rawValue = 0;

  static PackedNodeKindAndFileCount make(NodeKind kind, bool identityKnown, std::uint64_t fileCount) noexcept {
    return PackedNodeKindAndFileCount{static_cast<std::uint64_t>(kind) | (identityKnown ? kIdentityBit : 0)}
        .withFileCount(fileCount);
  }

  NodeKind kind() const noexcept {
    const std::uint64_t bits = rawValue & kKindMask;
    requireInvariant(bits != kKindMask, "node kind bits hold 3");
    return static_cast<NodeKind>(bits);
  }
  bool identityKnown() const noexcept { return (rawValue & kIdentityBit) != 0; }
  std::uint64_t fileCount() const noexcept { return rawValue >> kFileCountShift; }

  PackedNodeKindAndFileCount withKind(NodeKind kind) const noexcept {
    return {(rawValue & ~kKindMask) | static_cast<std::uint64_t>(kind)};
  }
  PackedNodeKindAndFileCount withIdentityKnown(bool known) const noexcept {
    return {known ? rawValue | kIdentityBit : rawValue & ~kIdentityBit};
  }
  PackedNodeKindAndFileCount withoutReservedBit() const noexcept { return {rawValue & ~kReservedBit}; }
  PackedNodeKindAndFileCount withFileCount(std::uint64_t fileCount) const noexcept {
    requireInvariant(fileCount <= kMaximumFileCount, "file count beyond 60 bits");
    constexpr std::uint64_t kLowBits = (std::uint64_t{1} << kFileCountShift) - 1;
    return {(rawValue & kLowBits) | (fileCount << kFileCountShift)};
  }

  friend bool operator==(const PackedNodeKindAndFileCount&, const PackedNodeKindAndFileCount&) = default;
};

}  // namespace quorrel
