#pragma once

#include <cstdint>
#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopIncident.h"
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"

namespace quorrel {

// One paused location with its evidence.
struct ScanCrashLoopBlock {
  ScanCrashLoopTarget target;  // that of the location's newest incident
  std::int64_t abnormalSessionCount = 0;  // distinct sessions among its incidents
  std::vector<ScanCrashLoopIncident> incidents;  // oldest first
  // Other locations scanned during the newest incident's exit, one per key, in display order.
  std::vector<ScanCrashLoopTarget> concurrentTargets;

  friend bool operator==(const ScanCrashLoopBlock&, const ScanCrashLoopBlock&) = default;
};

}  // namespace quorrel
