#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Quorrel/coordinator/ScanMemoryRetention.h"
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
