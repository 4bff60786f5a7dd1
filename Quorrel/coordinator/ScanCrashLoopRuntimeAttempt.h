#pragma once

#include <cstdint>
#include <optional>

#include "Quorrel/crashloop/ScanCrashLoopScanKind.h"
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The coordinator's record of the one scan attempt a volume actor is running; the store keeps
// its persisted copy under the same id.
struct ScanCrashLoopRuntimeAttempt {
  Uuid id;
  ScanCrashLoopTarget target;
  ScanCrashLoopScanKind kind = ScanCrashLoopScanKind::unknown;
  std::optional<std::int64_t> generation;  // the actor's scan generation, once seen running
  bool hasObservedActiveScan = false;

  friend bool operator==(const ScanCrashLoopRuntimeAttempt&, const ScanCrashLoopRuntimeAttempt&) = default;
};

}  // namespace quorrel
