#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "Quorrel/diagnostics/MemoryTimelineScanState.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// The memory timeline's collection switch and the scans it marks as open, which decide how often
// it samples: every 2 seconds while a scan is open, every 6 seconds otherwise. Main queue only.
// Scans are named by the text of a timeline UUID.
class MemoryTimelineController {
 public:
  static constexpr Clock::Duration activeSamplingInterval = std::chrono::seconds(2);
  static constexpr Clock::Duration tailSamplingInterval = std::chrono::seconds(6);

  bool isCollectionEnabled() const { return isCollectionEnabled_; }
  const std::unordered_set<std::string>& openScans() const { return openScans_; }
  // Start and end marks recorded since collection last switched on.
  std::int64_t scanStartTicks() const { return scanStartTicks_; }
  std::int64_t scanEndTicks() const { return scanEndTicks_; }
  Clock::Duration samplingInterval() const {
    return openScans_.empty() ? tailSamplingInterval : activeSamplingInterval;
  }

  // Nothing when collection already is in that state. On: the given scans are the open ones.
  // Off: forgets the open scans and every mark.
  void setCollectionEnabled(bool enabled, std::unordered_set<std::string> activeScans);
  // While collecting: scanning opens the scan (a start mark when it was not open), any other
  // state closes it (an end mark when it was open).
  void recordScanActivity(const std::string& id, MemoryTimelineScanState state);

 private:
  bool isCollectionEnabled_ = false;
  std::unordered_set<std::string> openScans_;
  std::int64_t scanStartTicks_ = 0;
  std::int64_t scanEndTicks_ = 0;
};

}  // namespace quorrel
