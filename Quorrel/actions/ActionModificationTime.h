#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/time/Timestamp.h"

namespace quorrel {

// An item's modification time as the file system reports it, to the nanosecond: the part of a
// reviewed identity that shows its contents changed.
struct ActionModificationTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;

  static ActionModificationTime from(Timestamp time) noexcept {
    const auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(time);
    return {wholeSeconds.time_since_epoch().count(), (time - wholeSeconds).count()};
  }

  friend bool operator==(const ActionModificationTime&, const ActionModificationTime&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::ActionModificationTime> {
  std::size_t operator()(const quorrel::ActionModificationTime& time) const noexcept {
    const std::size_t seconds = std::hash<std::int64_t>{}(time.seconds);
    return seconds ^ (std::hash<std::int64_t>{}(time.nanoseconds) + 0x9e3779b97f4a7c15ULL + (seconds << 6) + (seconds >> 2));
  }
};
