#pragma once

#include <optional>
#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopAvailabilityIssue.h"
#include "Quorrel/crashloop/ScanCrashLoopIncident.h"

namespace quorrel {

// What every operation of the crash-loop store answers: its incidents, oldest first, and why
// the history cannot be fully used, if it cannot.
struct ScanCrashLoopStoreView {
  std::vector<ScanCrashLoopIncident> incidents;
  std::optional<ScanCrashLoopAvailabilityIssue> availabilityIssue;

  friend bool operator==(const ScanCrashLoopStoreView&, const ScanCrashLoopStoreView&) = default;
};

}  // namespace quorrel
