#pragma once

#include <sys/stat.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorrel {

// The device-and-inode identity of a file or directory: two directory entries with the same
// HardlinkID are the same item on disk.
struct HardlinkID {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;

  static HardlinkID fromStat(const struct stat& statBuffer) noexcept;

  friend bool operator==(const HardlinkID&, const HardlinkID&) = default;
  friend auto operator<=>(const HardlinkID&, const HardlinkID&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::HardlinkID> {
  std::size_t operator()(const quorrel::HardlinkID& id) const noexcept {
    // Mix dev then ino; inode numbers are dense, so a multiplicative mix spreads them.
    std::uint64_t h = id.dev * 0x9E3779B97F4A7C15ULL;
    h ^= id.ino + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ULL);
  }
};
