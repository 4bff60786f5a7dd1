#include "core/documents/baseline/BaselineFormat.h"

#include <bit>
#include <cmath>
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
  if (fraction < 0) {
    seconds -= 1;
    fraction += kNanosecondsPerSecond;
  }
  const double value = static_cast<double>(seconds) + static_cast<double>(fraction) / kNanosecondsPerSecond;
  static_assert(sizeof(double) == kDateLength);
  std::memcpy(at, &value, sizeof(double));
  return at + sizeof(double);
}

std::optional<Timestamp> dateFromBytes(const char* bytes) noexcept {
  double value = 0;
  std::memcpy(&value, bytes, sizeof(double));
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  const double whole = std::floor(value);
  // Beyond ±9.2e9 seconds the nanosecond count cannot be held; the check on the sum below
  // catches the edge.
  if (std::fabs(whole) > 9.3e9) {
    return std::nullopt;
  }
  const auto seconds = static_cast<std::int64_t>(whole);
  const auto fraction = static_cast<std::int64_t>(std::llround((value - whole) * kNanosecondsPerSecond));
  std::int64_t scaled = 0;
  std::int64_t nanoseconds = 0;
  if (__builtin_mul_overflow(seconds, kNanosecondsPerSecond, &scaled) ||
      __builtin_add_overflow(scaled, fraction, &nanoseconds)) {
    return std::nullopt;
  }
  return Timestamp(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace quorrel::baselineformat
