/*
 * Translates item kinds to and from their bytes in a baseline file, and writes dates as binary64
 * seconds.
 */
#include "core/documents/baseline/BaselineFormat.h"

#include <bit>
#include <cstring>

namespace quorrel::baselineformat {
namespace {

static_assert(std::endian::native == std::endian::little, "dates are copied as little-endian bytes");

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

std::uint8_t kindByte(NodeKind kind) noexcept {
  switch (kind) {
    case NodeKind::directory:
      return kDirectoryByte;
    case NodeKind::file:
      return kFileByte;
    case NodeKind::symlink:
      return kSymlinkByte;
  }
  // Reached only by a value that is none of the three enumerators; it is written as a file.
  return kFileByte;
}

std::optional<NodeKind> kindFromByte(std::uint8_t byte) noexcept {
  switch (byte) {
    case kDirectoryByte:
      return NodeKind::directory;
    case kFileByte:
      return NodeKind::file;
    case kSymlinkByte:
      return NodeKind::symlink;
    // An unknown byte yields nothing rather than a default kind, so the caller can tell it from a
    // real one.
    default:
      return std::nullopt;
  }
}

void appendDate(std::string& out, Timestamp date) {
  char bytes[kDateLength];
  out.append(bytes, static_cast<std::size_t>(writeDate(bytes, date) - bytes));
}

char* writeDate(char* at, Timestamp date) noexcept {
  // Whole seconds and the fraction apart, so that the sum is rounded once.
  const std::int64_t nanoseconds = date.time_since_epoch().count();
  std::int64_t seconds = nanoseconds / kNanosecondsPerSecond;
  std::int64_t fraction = nanoseconds % kNanosecondsPerSecond;
  // Division truncates toward zero, so a time before 1970 can leave a negative remainder;
  // borrowing a second brings it into [0, 1e9). For -1.5 s, -1 and -500,000,000 become -2 and
  // 500,000,000, which still sum to -1.5.
  if (fraction < 0) {
    seconds -= 1;
    fraction += kNanosecondsPerSecond;
  }
  const double value = static_cast<double>(seconds) + static_cast<double>(fraction) / kNanosecondsPerSecond;
  static_assert(sizeof(double) == kDateLength);
  // Copied bytewise because `at` may have no alignment for a double.
  std::memcpy(at, &value, sizeof(double));
  return at + sizeof(double);
}

}  // namespace quorrel::baselineformat
