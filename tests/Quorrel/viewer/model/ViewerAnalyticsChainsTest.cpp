/*
 * Checks the two chains that carry analytics out of the viewer: events go to a controller one at a
 * time, and activity goes to a recorder on the recorder's own queue. HeldController keeps each
 * delivery callback until a test calls it, which makes a slow controller without any waiting.
 * Calling the callback and draining the main queue lets the next event through. The last test
 * leaves the chains aside and checks how the recorder sorts render times into buckets.
 */
#include "Quorrel/viewer/model/ViewerAnalyticsChains.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

// Holds every delivery until the test completes it.
struct HeldController final : AnalyticsEventRecorder {
  std::vector<std::function<void()>> deliveries;
  // Ignores the event itself, since these tests care about when events arrive and not what they
  // say.
  void record(const AnalyticsEvent&, std::function<void()> delivered) override {
    deliveries.push_back(std::move(delivered));
  }
};

TEST(ViewerAnalyticsChainsTest, EventsReachTheControllerOneAtATimeEvenWhenTheFirstIsSlow) {
  MainQueue queue;
  const auto controller = std::make_shared<HeldController>();
  ViewerAnalyticsChains chains(queue, controller, nullptr);
  chains.recordEvent(AnalyticsEvent{AnalyticsEvent::AppLaunched{}});
  chains.recordEvent(AnalyticsEvent{AnalyticsEvent::AppLaunched{}});
  chains.recordEvent(AnalyticsEvent{AnalyticsEvent::AppLaunched{}});
  queue.drain();
  EXPECT_EQ(controller->deliveries.size(), 1u) << "the second waits for the first";
  // Counts the event already with the controller as well as the two still waiting.
  EXPECT_EQ(chains.eventsInFlight(), 3u);

  controller->deliveries[0]();
  // The next event comes by way of the main queue, so without this drain it would not have reached
  // the controller yet.
  queue.drain();
  EXPECT_EQ(controller->deliveries.size(), 2u);
  controller->deliveries[1]();
  controller->deliveries[1] = nullptr;  // a second call would be a fault of the controller, not ours
  queue.drain();
  ASSERT_EQ(controller->deliveries.size(), 3u);
  controller->deliveries[2]();
  queue.drain();
  EXPECT_EQ(chains.eventsInFlight(), 0u);
}

TEST(ViewerAnalyticsChainsTest, WithoutAControllerNothingIsQueuedAndQueuedEventsOutliveTheViewer) {
  MainQueue queue;
  // An empty controller means there is no one to deliver to, so the event must not be counted as
  // in flight either.
  ViewerAnalyticsChains none(queue, {}, nullptr);
  none.recordEvent(AnalyticsEvent{AnalyticsEvent::AppLaunched{}});
  EXPECT_EQ(none.eventsInFlight(), 0u);

  const auto controller = std::make_shared<HeldController>();
  {
    ViewerAnalyticsChains chains(queue, controller, nullptr);
    chains.recordEvent(AnalyticsEvent{AnalyticsEvent::AppLaunched{}});
    chains.recordEvent(AnalyticsEvent{AnalyticsEvent::AppLaunched{}});
  }
  // The first event was handed over while it was being recorded, so its callback exists without a
  // drain. The chains object is already destroyed here, so what remains of the chain must not
  // depend on it.
  controller->deliveries[0]();
  queue.drain();
  EXPECT_EQ(controller->deliveries.size(), 2u) << "the chain goes on after the viewer is gone";
}

TEST(ViewerAnalyticsChainsTest, ActivityRunsOnTheRecordersQueueInOrderAndCountersSaturate) {
  const auto recorderQueue = std::make_shared<MainQueue>();
  MainQueue mainQueue;
  const auto recorder = std::make_shared<AnalyticsActivityRecorder>(recorderQueue, true);
  ViewerAnalyticsChains chains(mainQueue, {}, recorder);
  // One below the maximum: the first start reaches the limit and the second must leave it there
  // instead of overflowing.
  recorder->session.scansStarted = std::numeric_limits<std::int64_t>::max() - 1;
  chains.recordActivity([](AnalyticsActivityRecorder& r) { r.recordScanStarted(); });
  chains.recordActivity([](AnalyticsActivityRecorder& r) { r.recordScanStarted(); });
  chains.recordActivity([](AnalyticsActivityRecorder& r) { r.recordCompletedAction(); });
  // Disabling travels through the same chain, so it takes effect between the action recorded
  // before it and the one after it.
  chains.recordActivity([](AnalyticsActivityRecorder& r) { r.enabled = false; });
  chains.recordActivity([](AnalyticsActivityRecorder& r) { r.recordCompletedAction(); });
  EXPECT_EQ(recorder->session.scansStarted, std::numeric_limits<std::int64_t>::max() - 1) << "nothing ran yet";
  recorderQueue->drain();
  EXPECT_EQ(recorder->session.scansStarted, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(recorder->session.completedActions, 1) << "the count after disabling changed nothing";
}

TEST(AnalyticsActivityRecorderTest, RendersCountInTheirDurationBucket) {
  AnalyticsActivityRecorder recorder(std::make_shared<MainQueue>(), true);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double seconds : {0.0, 0.0039, 0.004, 0.0161, 0.0329, 0.0999, 0.1, 2.0, nan}) {
    recorder.recordRender(VisualizationKind::treemap, seconds);
  }
  using Bucket = AnalyticsEvent::RenderDurationBucket;
  const AnalyticsRenderCounters& treemap = recorder.renders.at(AnalyticsEvent::Visualization::treemap);
  // A time on a limit belongs to the next bucket: 0.004 is no longer under four milliseconds and
  // 0.1 is already slower. The not-a-number value lands in the lowest bucket beside 0.0 and
  // 0.0039, which makes three there.
  EXPECT_EQ(treemap.buckets, (std::map<Bucket, std::int64_t>{{Bucket::underFourMilliseconds, 3},
                                                            {Bucket::underEightMilliseconds, 1},
                                                            {Bucket::underThirtyThreeMilliseconds, 2},
                                                            {Bucket::underOneHundredMilliseconds, 1},
                                                            {Bucket::slower, 2}}));
  EXPECT_EQ(treemap.count, 9);
  // The two slow renders are 0.1 and 2.0, the same ones as in the slower bucket.
  EXPECT_EQ(treemap.slowCount, 2);
}

}  // namespace
}  // namespace quorrel
