#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "core/volume/records/WatchPerformanceSnapshot.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// What keeps the activity recorder going while the app runs: its on/off state in step with the
// two analytics settings, a flush every 900 seconds (the first 900 seconds after launch, never
// at launch) and a sample of every live Watch's performance every 60 seconds. Both loops end
// when cancelled or when this object goes. Main queue only.
class AnalyticsActivityTasks : public std::enable_shared_from_this<AnalyticsActivityTasks> {
 public:
  static constexpr std::chrono::seconds flushPeriod{900};
  static constexpr std::chrono::seconds watchSamplePeriod{60};

  // Asks every live-tier Watch for its performance, one after another; `sampled` on the main
  // queue with the snapshots given (an actor without one is left out).
  using WatchSampler = std::function<void(std::function<void(std::vector<WatchPerformanceSnapshot>)> sampled)>;

  static std::shared_ptr<AnalyticsActivityTasks> make(Executor& mainQueue, Clock& clock,
                                                      std::shared_ptr<AnalyticsActivityRecorder> recorder);
  ~AnalyticsActivityTasks();

  // On exactly when collection is on (or never set) and the disclosure was acknowledged.
  static bool recordingWanted(const UserDefaults& defaults);
  // Turns the recorder on or off as the settings say now.
  void followSettings(const UserDefaults& defaults);

  void startFlushLoop();
  // A second start does nothing.
  void startWatchSampling(WatchSampler sampler);
  void cancel();

 private:
  AnalyticsActivityTasks(Executor& mainQueue, Clock& clock, std::shared_ptr<AnalyticsActivityRecorder> recorder);
  DelayedTask every(std::chrono::seconds period, std::function<void(AnalyticsActivityTasks&)> step);
  void sampleWatches();

  Executor& mainQueue_;
  Clock& clock_;
  const std::shared_ptr<AnalyticsActivityRecorder> recorder_;
  DelayedTask flushTask_;
  DelayedTask watchSampleTask_;
  WatchSampler sampler_;
  bool cancelled_ = false;
};

}  // namespace quorrel
