#include "Quorrel/analytics/AnalyticsActivityRecorder.h"

#include <algorithm>
#include <limits>

namespace quorrel {

void incrementActivityCounter(std::int64_t& counter) {
  if (counter < std::numeric_limits<std::int64_t>::max()) {
    ++counter;
  }
}

void AnalyticsActivityRecorder::recordRender(VisualizationKind, double durationSeconds) {
  if (!enabled) {
    return;
  }
  const auto& limits = AnalyticsActivitySession::renderBucketLimitsSeconds;
  // A duration that is not a number counts as the fastest.
  const auto bucket = std::ranges::find_if(limits, [&](double limit) { return !(durationSeconds >= limit); });
  incrementActivityCounter(session.renderBuckets[static_cast<std::size_t>(bucket - limits.begin())]);
  if (durationSeconds >= limits.back()) {
    incrementActivityCounter(session.slowRenders);
  }
}

}  // namespace quorrel
