#pragma once

#include <chrono>
#include <functional>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/OneShotTimer.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// The debounce in front of the maintenance of the saved Growth starting scans: every request
// replaces the pending pass with one half a second later, so a run of limit changes leads to one
// pass with the final limits. The pass runs on a queue of its own, never on the caller's.
class BaselineMaintenanceSchedule {
 public:
  static constexpr Clock::Duration kDelay = std::chrono::milliseconds(500);
  static constexpr const char* kQueueLabel = "ca.norrick.Quorrel.growth-baseline-maintenance";

  BaselineMaintenanceSchedule(Clock& clock, std::function<void()> maintenance);

  // Never waits: safe from any thread, the main queue included.
  void scheduleMaintenance();
  // Drops the pending pass, if any (a pass already running or queued is not stopped): a pass run
  // directly supersedes a scheduled one.
  void cancelPending();
  // Runs `task` on the maintenance queue, after any pass queued before it.
  void post(Task task);

 private:
  Clock& clock_;
  std::function<void()> maintenance_;
  SerialQueue queue_{kQueueLabel};
  OneShotTimer timer_;  // last: destroyed first, so no firing reaches the queue afterwards
};

}  // namespace quorrel
