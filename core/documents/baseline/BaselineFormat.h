#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/index/records/NodeKind.h"
#include "platform/time/Timestamp.h"

// The layout of a baseline file, shared by its writer and its reader (BaselineCodec.h says what
// the file holds). Little-endian throughout, no padding:
//   header  magic "QRBASE\0" (7) | version (1) | createdAt (date, 8)
//   body    fileCount | totalBytes | volumeKey | appVersion                        (varint, string)
//           version 2: root identity | policy byte [+ maximumItems] | four counts
//           the root node, then its subtree in pre-order:
//           name | kind byte | size | version 2: item metadata | child count | children
namespace quorrel::baselineformat {

inline constexpr std::string_view kMagic{"QRBASE\0", 7};
inline constexpr std::uint8_t kOldestVersion = 1;
inline constexpr std::uint8_t kCurrentVersion = 2;
inline constexpr std::size_t kHeaderLength = 16;

// Item kinds in the file; unlike NodeKind's own numbers, a folder is 0 and a file 1.
inline constexpr std::uint8_t kDirectoryByte = 0;
inline constexpr std::uint8_t kFileByte = 1;
inline constexpr std::uint8_t kSymlinkByte = 2;

std::uint8_t kindByte(NodeKind kind) noexcept;
std::optional<NodeKind> kindFromByte(std::uint8_t byte) noexcept;

// Capture policy bytes.
inline constexpr std::uint8_t kPolicyDisabled = 0;
inline constexpr std::uint8_t kPolicyBounded = 1;
inline constexpr std::uint8_t kPolicyUnbounded = 2;

// Presence flags of an item-metadata record; its fields follow in this order (0x800 first).
namespace flag {
inline constexpr std::uint64_t kPresent = 0x001;
inline constexpr std::uint64_t kOwnRootIdentity = 0x800;  // string
inline constexpr std::uint64_t kDeviceAndInode = 0x002;   // varint, varint
inline constexpr std::uint64_t kGeneration = 0x004;       // varint
inline constexpr std::uint64_t kFallbackPath = 0x008;     // string
inline constexpr std::uint64_t kObservationGeneration = 0x010;  // varint, only when not 0
inline constexpr std::uint64_t kLogicalSize = 0x020;      // varint
inline constexpr std::uint64_t kCreationDate = 0x040;     // date
inline constexpr std::uint64_t kAccessDate = 0x080;       // date
inline constexpr std::uint64_t kLinkCount = 0x100;        // varint
inline constexpr std::uint64_t kPermissions = 0x200;      // varint
inline constexpr std::uint64_t kResidency = 0x400;        // byte
}  // namespace flag

// Dates are IEEE-754 binary64 seconds since 1970-01-01T00:00:00Z. A Timestamp keeps nanoseconds;
// a double near today's dates keeps about a quarter of a microsecond, so a date read back is the
// written one to within that.
inline constexpr std::size_t kDateLength = 8;
void appendDate(std::string& out, Timestamp date);
// Writes the date's kDateLength bytes at `at` and answers their end.
char* writeDate(char* at, Timestamp date) noexcept;
// The date in the 8 bytes at `bytes`; nothing for a value that is not finite or that a Timestamp
// cannot hold (about 292 years either side of 1970). Inline, without calls into the maths library
// (the rounding is done by hand, exactly as floor and llround would), for the reader of a tree,
// which calls it twice an item.
inline std::optional<Timestamp> dateFromBytes(const char* bytes) noexcept {
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  double value = 0;
  std::memcpy(&value, bytes, sizeof(double));
  // Whole seconds beyond ±9.3e9 cannot be held as nanoseconds (the check on the sum below
  // catches the edge); this also keeps NaN and the infinities out.
  if (!(value >= -9.3e9 && value < 9.3e9 + 1)) {
    return std::nullopt;
  }
  auto seconds = static_cast<std::int64_t>(value);  // toward zero; then down, for the floor
  if (static_cast<double>(seconds) > value) {
    seconds -= 1;
  }
  // In [0, 1e9): a value and its truncation differ exactly, so the half is rounded away from 0.
  const double scaledFraction = (value - static_cast<double>(seconds)) * kNanosecondsPerSecond;
  auto fraction = static_cast<std::int64_t>(scaledFraction);
  if (scaledFraction - static_cast<double>(fraction) >= 0.5) {
    fraction += 1;
  }
  std::int64_t scaled = 0;
  std::int64_t nanoseconds = 0;
  if (__builtin_mul_overflow(seconds, kNanosecondsPerSecond, &scaled) ||
      __builtin_add_overflow(scaled, fraction, &nanoseconds)) {
    return std::nullopt;
  }
  return Timestamp(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace quorrel::baselineformat
