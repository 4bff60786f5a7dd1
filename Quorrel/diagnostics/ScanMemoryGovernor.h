#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/diagnostics/ScanMemoryRetention.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Executor.h"
#include "platform/memory/MemoryPressureMonitor.h"
#include "platform/memory/ProcessMemory.h"

namespace quorrel {

// Releases completed scans when the app uses much memory or the machine runs short of it: a
// check every minute compares the footprint with the high-memory threshold, and memory pressure
// rising to warning or critical asks for relief at once. At most one relief per five minutes,
// except on critical pressure. Lives on the main queue: the timer and the pressure monitor post
// there, and the relief handler runs there.
class ScanMemoryGovernor : public std::enable_shared_from_this<ScanMemoryGovernor> {
 public:
  struct Hooks {
    std::function<bool()> automaticReleaseEnabled;
    std::function<std::optional<ProcessMemorySnapshot>()> memoryReader;
    // True when something was released.
    std::function<bool(const ScanMemoryReliefTrigger&)> reliefHandler;
  };

  static constexpr Clock::Duration checkInterval = std::chrono::seconds(60);
  static constexpr Clock::Duration actionCooldown = std::chrono::seconds(300);

  // Release order: least recently used first; equal dates by the root path's composed (NFC)
  // form in code-point order; otherwise as given.
  static std::vector<ScanMemoryRetentionCandidate> sortedForRelease(std::vector<ScanMemoryRetentionCandidate> candidates);
  // The footprint at which the app counts as using much memory: a tenth of the machine's memory,
  // at least 1 GiB and at most 5 GiB.
  static std::int64_t highMemoryThreshold(std::int64_t totalSystemBytes);
  // The roots of all but the `limit` most recently used (a negative limit counts as 0).
  static std::vector<std::string> candidatesBeyondRetentionLimit(std::vector<ScanMemoryRetentionCandidate> candidates,
                                                                 std::int64_t limit);
  // Oldest first, until the estimates cover the footprint's excess over 80 % of the threshold (at
  // least one); a candidate without an estimate ends the walk after itself.
  static std::vector<std::string> candidatesForHighMemory(std::vector<ScanMemoryRetentionCandidate> candidates,
                                                          std::int64_t usedBytes, std::int64_t totalSystemBytes);
  static std::vector<std::string> oldestCandidate(std::vector<ScanMemoryRetentionCandidate> candidates);
  static std::vector<std::string> allCandidates(std::vector<ScanMemoryRetentionCandidate> candidates);
  // The memory status line: "Quorrel is using 1.5 GB, 9.4% of 16 GB system RAM."
  static std::string memoryUsageSummary(std::uint64_t footprint, std::uint64_t totalSystem);

  static std::shared_ptr<ScanMemoryGovernor> make(Clock& clock, Executor& mainQueue, Hooks hooks,
                                                  MemoryPressureMonitor::Reader pressureReader);
  ~ScanMemoryGovernor();
  ScanMemoryGovernor(const ScanMemoryGovernor&) = delete;
  ScanMemoryGovernor& operator=(const ScanMemoryGovernor&) = delete;

  // Installs the minute check (first after a minute) and the pressure monitor; nothing when they
  // are installed.
  void start();
  void stop();

  void checkMemory();
  void handlePressure(MemoryPressureLevel level);

 private:
  ScanMemoryGovernor(Clock& clock, Executor& mainQueue, Hooks hooks, MemoryPressureMonitor::Reader pressureReader);
  void scheduleCheck();
  bool actedRecently(Clock::TimePoint now) const;
  void relieve(const ScanMemoryReliefTrigger& trigger, Clock::TimePoint now);

  Clock& clock_;
  Executor& mainQueue_;
  Hooks hooks_;
  MemoryPressureMonitor::Reader pressureReader_;
  std::optional<DelayedTask> periodicTimer_;
  std::unique_ptr<MemoryPressureMonitor> pressureSource_;
  std::optional<Clock::TimePoint> lastCheckAt_;
  std::optional<Clock::TimePoint> lastActionAt_;
};

}  // namespace quorrel
