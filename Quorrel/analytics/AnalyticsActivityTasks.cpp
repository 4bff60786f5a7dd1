/*
 * Builds two repeating jobs out of one-shot delays: every() arms a single delay, and each job arms
 * its own next one. A firing passes from the clock to the main queue, where the step runs if the
 * object is still alive and not cancelled, and the step hands its work to the recorder through
 * perform(). Nothing resets cancelled_, so a cancelled object cannot be started again.
 */
#include "Quorrel/analytics/AnalyticsActivityTasks.h"

#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

std::shared_ptr<AnalyticsActivityTasks> AnalyticsActivityTasks::make(
    Executor& mainQueue, Clock& clock, std::shared_ptr<AnalyticsActivityRecorder> recorder) {
  return std::shared_ptr<AnalyticsActivityTasks>(new AnalyticsActivityTasks(mainQueue, clock, std::move(recorder)));
}

AnalyticsActivityTasks::AnalyticsActivityTasks(Executor& mainQueue, Clock& clock,
                                               std::shared_ptr<AnalyticsActivityRecorder> recorder)
    : mainQueue_(mainQueue), clock_(clock), recorder_(std::move(recorder)) {}

AnalyticsActivityTasks::~AnalyticsActivityTasks() { cancel(); }

bool AnalyticsActivityTasks::recordingWanted(const UserDefaults& defaults) {
  return SettingsStore::read(defaults, settings::analyticsCollectionEnabled) &&
         SettingsStore::read(defaults, settings::analyticsDisclosureAcknowledged);
}

void AnalyticsActivityTasks::followSettings(const UserDefaults& defaults) {
  // The settings are read before perform() is called, so the lambda carries a plain bool and no
  // reference to the defaults.
  recorder_->perform([wanted = recordingWanted(defaults)](AnalyticsActivityRecorder& recorder) {
    recorder.setEnabled(wanted);
  });
}

DelayedTask AnalyticsActivityTasks::every(std::chrono::seconds period,
                                          std::function<void(AnalyticsActivityTasks&)> step) {
  // The clock fires on its own thread: the step runs on the main queue, and only while this
  // object lives and was not cancelled.
  return clock_.scheduleAfter(period, [weakSelf = weak_from_this(), &mainQueue = mainQueue_, step] {
    mainQueue.post([weakSelf, step] {
      if (const auto self = weakSelf.lock(); self && !self->cancelled_) {
        step(*self);
      }
    });
  });
}

void AnalyticsActivityTasks::startFlushLoop() {
  flushTask_ = every(flushPeriod, [](AnalyticsActivityTasks& self) {
    self.recorder_->perform([](AnalyticsActivityRecorder& recorder) { recorder.flush(); });
    self.startFlushLoop();
  });
}

void AnalyticsActivityTasks::startWatchSampling(WatchSampler sampler) {
  // An empty sampler is ignored and does not block a later start, because sampler_ itself marks
  // that sampling has begun.
  if (sampler_ || !sampler) {
    return;
  }
  sampler_ = std::move(sampler);
  watchSampleTask_ = every(watchSamplePeriod, [](AnalyticsActivityTasks& self) { self.sampleWatches(); });
}

void AnalyticsActivityTasks::sampleWatches() {
  sampler_([weakSelf = weak_from_this()](std::vector<WatchPerformanceSnapshot> snapshots) {
    const auto self = weakSelf.lock();
    if (!self || self->cancelled_) {
      return;
    }
    for (const auto& snapshot : snapshots) {
      // The recorder drops the sample itself when collection was switched off meanwhile.
      self->recorder_->perform([snapshot](AnalyticsActivityRecorder& recorder) {
        recorder.recordWatchSample(snapshot.handlerUtilizationPercent, snapshot.batchesReceived,
                                   snapshot.eventsReceived, snapshot.changedPathsApplied);
      });
    }
    // The next delay is armed only once the reply is in, so a slow round pushes the next one back:
    // a reply after 5 seconds puts the next round about 65 seconds after this one. An empty reply
    // re-arms as well.
    self->watchSampleTask_ = self->every(watchSamplePeriod, [](AnalyticsActivityTasks& next) { next.sampleWatches(); });
  });
}

void AnalyticsActivityTasks::cancel() {
  // A step already posted to the main queue is past the clock's delay; this flag is what stops it.
  cancelled_ = true;
  flushTask_.cancel();
  watchSampleTask_.cancel();
}

}  // namespace quorrel
