#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Least recently used first; equal dates by root path.
void sortRetentionCandidates(std::vector<ScanMemoryRetentionCandidate>& candidates);

// The footprint at which a process counts as using much memory: 1 GiB on machines under 10 GiB,
// else a tenth of the machine's memory, at most 5 GiB.
std::int64_t scanMemoryHighThreshold(std::int64_t totalSystemBytes);

// The roots of the oldest candidates beyond `limit` (a negative limit counts as 0).
std::vector<std::string> selectRetainedScansBeyondLimit(std::vector<ScanMemoryRetentionCandidate> candidates,
                                                        std::int64_t limit);
// Oldest first, until the summed estimates cover the excess over 80 % of the threshold; a
// candidate without an estimate ends the walk after itself.
std::vector<std::string> selectScansForHighMemory(std::vector<ScanMemoryRetentionCandidate> candidates,
                                                  std::int64_t usedBytes, std::int64_t totalSystemBytes);
std::vector<std::string> selectScansForPressureWarning(std::vector<ScanMemoryRetentionCandidate> candidates);
std::vector<std::string> selectScansForPressureCritical(std::vector<ScanMemoryRetentionCandidate> candidates);

}  // namespace quorrel
