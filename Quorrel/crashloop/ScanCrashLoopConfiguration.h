#pragma once

#include <cstdint>

namespace quorrel {

// The limits of scan crash-loop protection. The app builds the standard one once and hands it to
// the store and the controller.
struct ScanCrashLoopConfiguration {
  double detectionWindowSeconds = 7 * 24 * 3600.0;  // incidents older than this are forgotten
  std::int64_t abnormalSessionThreshold = 2;         // abnormal sessions that pause a location
  std::int64_t maximumIncidentCount = 128;
  std::int64_t maximumActiveAttemptCount = 64;  // scans tracked at once in one session
  std::int64_t maximumStateBytes = 256 * 1024;  // largest state file read or written
  double progressPersistenceIntervalSeconds = 1.0;

  static ScanCrashLoopConfiguration standard() { return {}; }

  friend bool operator==(const ScanCrashLoopConfiguration&, const ScanCrashLoopConfiguration&) = default;
};

}  // namespace quorrel
