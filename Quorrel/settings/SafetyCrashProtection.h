#pragma once

#include <optional>
#include <string>

#include "Quorrel/crashloop/ScanCrashLoopExclusionCandidate.h"
#include "Quorrel/crashloop/ScanCrashLoopSnapshot.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// What the Safety tab acts on: the crash-loop controller's snapshot and history operations, and
// the coordinator's exclusion of a paused location's last observed item. Main queue only.
class SafetyCrashProtection {
 public:
  virtual ~SafetyCrashProtection() = default;

  virtual const ScanCrashLoopSnapshot& snapshot() const = 0;
  virtual void refresh() = 0;
  virtual void allowNextAttempt(const std::string& stableKey) = 0;
  virtual void clearHistory(const std::string& stableKey) = 0;
  virtual void clearAllHistory() = 0;
  // None when the coordinator is gone or no exact item below the location is known.
  virtual std::optional<ScanCrashLoopExclusionCandidate> exclusionCandidate(const ScanCrashLoopBlock& block) const = 0;
  // Nothing when the coordinator is gone.
  virtual void applyExclusion(const ScanCrashLoopExclusionCandidate& candidate, UserDefaults& defaults) = 0;

  // Emitted whenever the snapshot is published again, changed or not.
  ObservationSignal<> snapshotPublished;
};

}  // namespace quorrel
