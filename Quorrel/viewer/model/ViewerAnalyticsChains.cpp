/*
 * Passes events to a weakly held controller one at a time, and activity to a shared recorder. The
 * event queue lives in a shared chain that each delivery callback holds, so a delivery under way
 * can finish after the owner is destroyed. The queue and its delivering flag are changed in calls
 * from the owner and in callbacks posted to the main queue.
 */
#include "Quorrel/viewer/model/ViewerAnalyticsChains.h"

#include <deque>
#include <utility>

namespace quorrel {

struct ViewerAnalyticsChains::EventChain : std::enable_shared_from_this<EventChain> {
  EventChain(Executor& queue, std::weak_ptr<AnalyticsEventRecorder> recorder)
      : mainQueue(queue), controller(std::move(recorder)) {}

  Executor& mainQueue;
  std::weak_ptr<AnalyticsEventRecorder> controller;
  std::deque<AnalyticsEvent> queued;
  bool delivering = false;

  // Hands the oldest queued event to the controller; its delivery, posted back, hands the next.
  void deliverNext() {
    // Goes round again only when the controller is gone, which empties the queue without sending.
    // After a hand-over the flag is set and the loop ends.
    while (!delivering && !queued.empty()) {
      AnalyticsEvent event = std::move(queued.front());
      queued.pop_front();
      const std::shared_ptr<AnalyticsEventRecorder> recorder = controller.lock();
      if (!recorder) {
        continue;
      }
      // Set before the call. The completion may come on another thread or at once; it only posts,
      // so the flag is cleared on a later turn.
      delivering = true;
      recorder->record(event, [self = shared_from_this()] {
        self->mainQueue.post([self] {
          self->delivering = false;
          self->deliverNext();
        });
      });
    }
  }
};

ViewerAnalyticsChains::ViewerAnalyticsChains(Executor& mainQueue, std::weak_ptr<AnalyticsEventRecorder> controller,
                                             std::shared_ptr<AnalyticsActivityRecorder> activity)
    : events_(std::make_shared<EventChain>(mainQueue, std::move(controller))), activity_(std::move(activity)) {}

void ViewerAnalyticsChains::recordEvent(AnalyticsEvent event) {
  if (events_->controller.expired()) {
    return;
  }
  events_->queued.push_back(std::move(event));
  events_->deliverNext();
}

void ViewerAnalyticsChains::recordActivity(std::function<void(AnalyticsActivityRecorder&)> body) {
  if (activity_) {
    activity_->perform(std::move(body));
  }
}

bool ViewerAnalyticsChains::hasController() const { return !events_->controller.expired(); }

std::size_t ViewerAnalyticsChains::eventsInFlight() const {
  return events_->queued.size() + (events_->delivering ? 1 : 0);
}

}  // namespace quorrel
