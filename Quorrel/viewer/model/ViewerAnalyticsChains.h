#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/analytics/AnalyticsEventRecorder.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// A viewer's two analytics reports, each kept in the order submitted without making the caller
// wait: events go to the controller one at a time, the next only once the previous was
// delivered; activity runs on the recorder's own queue in order. The controller is held weakly
// (events are dropped once it is gone); queued reports still run after the viewer is gone.
// Submitted from the main queue.
class ViewerAnalyticsChains {
 public:
  ViewerAnalyticsChains(Executor& mainQueue, std::weak_ptr<AnalyticsEventRecorder> controller,
                        std::shared_ptr<AnalyticsActivityRecorder> activity);

  // Queues `event`; nothing at all without a controller.
  void recordEvent(AnalyticsEvent event);
  // Runs `body` with the recorder after the activity submitted before it; nothing without one.
  void recordActivity(std::function<void(AnalyticsActivityRecorder&)> body);

  bool hasController() const;

  // Events queued and not yet handed to the controller, the one in delivery included.
  std::size_t eventsInFlight() const;

 private:
  struct EventChain;

  std::shared_ptr<EventChain> events_;
  std::shared_ptr<AnalyticsActivityRecorder> activity_;
};

}  // namespace quorrel
