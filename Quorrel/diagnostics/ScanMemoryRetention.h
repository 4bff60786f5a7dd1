#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dispatch/Clock.h"
#include "platform/memory/ProcessMemory.h"

namespace quorrel {

// A completed scan that may be released to free memory.
struct ScanMemoryRetentionCandidate {
  std::string rootURL;
  Clock::TimePoint lastAccessedAt;           // TimePoint::min() when never recorded
  std::optional<std::int64_t> estimatedBytes;  // the coordinator supplies none

  friend bool operator==(const ScanMemoryRetentionCandidate&, const ScanMemoryRetentionCandidate&) = default;
};

// Why the memory governor asks for relief, with the memory reading behind it.
struct ScanMemoryReliefTrigger {
  enum class Kind { highMemory, memoryPressureWarning, memoryPressureCritical };
  Kind kind = Kind::highMemory;
  std::optional<ProcessMemorySnapshot> reading;  // always present for highMemory
};

}  // namespace quorrel
