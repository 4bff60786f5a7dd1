#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopAvailabilityIssue.h"
#include "Quorrel/crashloop/ScanCrashLoopBlock.h"

namespace quorrel {

// What the crash-loop controller publishes for the Safety settings and the warning.
struct ScanCrashLoopSnapshot {
  std::vector<ScanCrashLoopBlock> blocks;  // newest evidence first
  std::optional<ScanCrashLoopAvailabilityIssue> availabilityIssue;
  std::set<std::string> oneShotOverrideTargetKeys;  // paused keys whose next attempt may run once

  // The first block of that location, if it is paused.
  const ScanCrashLoopBlock* block(std::string_view stableKey) const {
    for (const ScanCrashLoopBlock& block : blocks) {
      if (block.target.stableKey == stableKey) {
        return &block;
      }
    }
    return nullptr;
  }

  friend bool operator==(const ScanCrashLoopSnapshot&, const ScanCrashLoopSnapshot&) = default;
};

}  // namespace quorrel
