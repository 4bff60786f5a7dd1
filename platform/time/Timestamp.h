#pragma once

#include <chrono>

namespace quorrel {

// A point in wall-clock time (file dates, report dates) with nanosecond resolution, counted from
// 1970-01-01 UTC. Eight bytes, so index nodes can carry one cheaply.
using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

// The wall clock's time now, as a Timestamp.
inline Timestamp currentTimestamp() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

}  // namespace quorrel
