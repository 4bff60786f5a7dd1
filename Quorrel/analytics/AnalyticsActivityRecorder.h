#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "Quorrel/preferences/VisualizationKind.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The activity counts of one summary period.
struct AnalyticsActivitySession {
  // Render times by bucket: under 4, 8, 16, 33 and 100 ms, then slower.
  static constexpr std::array<double, 5> renderBucketLimitsSeconds{0.004, 0.008, 0.016, 0.033, 0.100};

  std::int64_t scansStarted = 0;
  std::int64_t completedActions = 0;
  std::int64_t visualizationChanges = 0;
  std::int64_t navigation = 0;
  std::int64_t leafSelections = 0;
  std::int64_t returnActivity = 0;
  std::array<std::int64_t, renderBucketLimitsSeconds.size() + 1> renderBuckets{};
  std::int64_t slowRenders = 0;  // 100 ms or more

  friend bool operator==(const AnalyticsActivitySession&, const AnalyticsActivitySession&) = default;
};

// Adds one to `counter`, staying at the largest value instead of overflowing.
void incrementActivityCounter(std::int64_t& counter);

// Aggregates what the app does into periodic activity summaries. Confined to its own queue: its
// fields are read and changed only by tasks run through `perform`, in the order posted.
class AnalyticsActivityRecorder : public std::enable_shared_from_this<AnalyticsActivityRecorder> {
 public:
  AnalyticsActivityRecorder(Executor& queue, bool isEnabled) : enabled(isEnabled), queue_(queue) {}

  // Runs `body` on the recorder's queue, after everything posted before it; it keeps the recorder
  // alive until it has run.
  template <class Body>
  void perform(Body body) {
    queue_.post([self = shared_from_this(), body = std::move(body)]() mutable { body(*self); });
  }

  // Counts one finished redraw of `kind` in its duration bucket (on the queue).
  void recordRender(VisualizationKind kind, double durationSeconds);

  bool enabled = false;
  AnalyticsActivitySession session;

 private:
  Executor& queue_;
};

// The activity closures of a scan start and of a completed action: while recording, one more.
inline void countScanStartedActivity(AnalyticsActivityRecorder& recorder) {
  if (recorder.enabled) {
    incrementActivityCounter(recorder.session.scansStarted);
  }
}
inline void countCompletedActionActivity(AnalyticsActivityRecorder& recorder) {
  if (recorder.enabled) {
    incrementActivityCounter(recorder.session.completedActions);
  }
}

}  // namespace quorrel
