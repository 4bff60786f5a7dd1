#pragma once

#include <chrono>

namespace quorrel {

// A point in wall-clock time (file dates, report dates) with nanosecond resolution, counted from
// 1970-01-01 UTC. Eight bytes, so index nodes can carry one cheaply.
using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

}  // namespace quorrel
