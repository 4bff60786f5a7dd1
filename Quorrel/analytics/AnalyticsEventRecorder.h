#pragma once

#include <functional>

#include "Quorrel/analytics/AnalyticsEvent.h"

namespace quorrel {

// Whatever takes the app's analytics events: the analytics controller, or a stand-in.
class AnalyticsEventRecorder {
 public:
  virtual ~AnalyticsEventRecorder() = default;

  // Records `event` when analytics is enabled and has a service, then calls `delivered` (on any
  // thread); with nothing to record it calls `delivered` at once.
  virtual void record(const AnalyticsEvent& event, std::function<void()> delivered) = 0;
};

}  // namespace quorrel
