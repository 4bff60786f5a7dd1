/*
 * Tests how the activity recorder gathers counts and hands them to a sink as summary events. The
 * fixture's sink logs each offer and either answers at once through `accepts` or parks the answer
 * in `held`, which lets a test act in the middle of a flush. Flushes go through `perform` and need
 * the queue drained before their outcome can be read. What the sink accepts is subtracted from the
 * counters, and what it refuses stays for the next flush.
 */
#include "Quorrel/analytics/AnalyticsActivityRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using Event = AnalyticsEvent;
using Vis = AnalyticsEvent::Visualization;

// A recorder on a queue the test drains, whose sink keeps every offer and answers as told: at
// once with `accepts`, or later when `holding`.
struct RecorderFixture {
  // The sink captures `this`, so the fixture has to stay where it was built and must not be copied
  // or moved.
  explicit RecorderFixture(bool enabled = true)
      : recorder(std::make_shared<AnalyticsActivityRecorder>(
            queue, enabled, [this](const AnalyticsEvent& event, std::function<void(bool)> answer) {
              offered.push_back(event);
              if (holding) {
                held.push_back(std::move(answer));
              } else {
                // The index passed on is zero-based and counts over the fixture's whole life; it
                // does not restart with each flush.
                answer(accepts(offered.size() - 1));
              }
            })) {}

  // Call this with `holding` off: the callback writes into a local variable, so the flush has to
  // finish before the drain returns.
  AnalyticsActivityRecorder::FlushResult flush() {
    AnalyticsActivityRecorder::FlushResult result;
    recorder->perform([&](AnalyticsActivityRecorder& r) { r.flush([&](auto done) { result = done; }); });
    queue->drain();
    return result;
  }

  // Declared first because the initializer of `recorder` reads it.
  std::shared_ptr<MainQueue> queue = std::make_shared<MainQueue>();
  std::vector<AnalyticsEvent> offered;
  std::function<bool(std::size_t)> accepts = [](std::size_t) { return true; };
  bool holding = false;
  std::vector<std::function<void(bool)>> held;
  std::shared_ptr<AnalyticsActivityRecorder> recorder;
};

TEST(AnalyticsActivityRecorder, AFlushHandsOnCountsNotInteractionsAndTakesOffWhatWasSent) {
  RecorderFixture fixture;
  AnalyticsActivityRecorder& recorder = *fixture.recorder;
  recorder.recordVisualizationZoom(Vis::treemap, 3);
  // The two numbers are the summaries offered and those accepted: three zoom steps make one
  // summary, not three.
  EXPECT_EQ(fixture.flush(), (AnalyticsActivityRecorder::FlushResult{true, 1, 1}));
  EXPECT_EQ(fixture.offered, (std::vector<Event>{Event{Event::VisualizationSummary{Vis::treemap, 0, 3, 0}}}));
  EXPECT_EQ(recorder.session.navigation, 3) << "counted, never reported";
  // The counters drop to zero but the treemap entry itself stays, since `at` would throw on a
  // missing key.
  EXPECT_EQ(recorder.visualization.at(Vis::treemap), AnalyticsVisualizationCounters{});
  EXPECT_EQ(fixture.flush(), (AnalyticsActivityRecorder::FlushResult{true, 0, 0}));
  EXPECT_EQ(fixture.offered.size(), 1u);
}

TEST(AnalyticsActivityRecorder, SummariesComeInTheCataloguesOrderWithTheirBuckets) {
  RecorderFixture fixture;
  AnalyticsActivityRecorder& recorder = *fixture.recorder;
  // Samples of 0.5 and 2.5 total 3 and average 1.5, so on either reading they fall in the bucket
  // below five percent.
  recorder.recordWatchSample(0.5, 0, 0, 0);
  recorder.recordWatchSample(2.5, 0, 0, 0);
  // These are 1, 5 and 200 milliseconds. The expected first bucket, under eight, fits the middle
  // value of 5 and not the mean of about 69; the second bucket reflects the 200.
  for (const double seconds : {0.001, 0.005, 0.2}) {
    recorder.recordRender(Vis::sunburst, seconds);
  }
  // The list command is recorded before the start command, yet is expected after it, so recording
  // order does not decide the output.
  recorder.recordCLICommand(Event::CLICommand::scansList, Event::CLIOutcome::succeeded,
                            Event::DurationBucket::underOneSecond);
  recorder.recordCLICommand(Event::CLICommand::scanStart, Event::CLIOutcome::succeeded,
                            Event::DurationBucket::underOneSecond);
  recorder.recordPanelSelections(Event::Panel::changeLog, 1);
  recorder.recordVisualizationChange(Vis::sunburst);
  recorder.recordVisualizationOpened(Vis::treemap, -4);  // leaves an empty entry, which reports nothing
  recorder.recordCLIUsed();
  using Bucket = Event::RenderDurationBucket;
  const std::vector<Event> expected{
      {Event::CLIUsed{}},
      {Event::VisualizationSummary{Vis::sunburst, 1, 0, 0}},
      {Event::PanelSummary{Event::Panel::changeLog, 0, 1}},
      {Event::CLICommandOutcome{Event::CLICommand::scanStart, Event::CLIOutcome::succeeded,
                                Event::DurationBucket::underOneSecond, 1}},
      {Event::CLICommandOutcome{Event::CLICommand::scansList, Event::CLIOutcome::succeeded,
                                Event::DurationBucket::underOneSecond, 1}},
      {Event::RenderSummary{Vis::sunburst, 3, Bucket::underEightMilliseconds, Bucket::slower, 1}},
      {Event::WatchSummary{Event::UtilizationBucket::underFivePercent, 0, 0, 0}},
  };
  std::vector<Event> pending;
  // Reading the pending summaries offers nothing to the sink, so the order can be checked without
  // a flush.
  for (const AnalyticsPendingSummary& summary : recorder.pendingSummaries()) {
    pending.push_back(summary.event);
  }
  EXPECT_EQ(pending, expected);
  // The one change is counted twice on purpose here: in the sunburst summary above and in the
  // session totals.
  EXPECT_EQ(recorder.session.visualizationChanges, 1);
}

TEST(AnalyticsActivityRecorder, RefusedSummariesStayAndCountsMadeDuringAFlushAreKept) {
  RecorderFixture fixture;
  AnalyticsActivityRecorder& recorder = *fixture.recorder;
  recorder.recordVisualizationZoom(Vis::treemap, 2);
  recorder.recordPanelOpened(Event::Panel::fileKinds, 1);
  fixture.accepts = [](std::size_t) { return false; };
  // Both summaries were offered and neither was accepted, so both counts survive in full.
  EXPECT_EQ(fixture.flush(), (AnalyticsActivityRecorder::FlushResult{true, 2, 0}));
  recorder.recordVisualizationZoom(Vis::treemap, 1);
  // Offers 0 and 1 belonged to the first flush, so index 2 is the treemap summary, now carrying 2
  // + 1 = 3 zooms.
  fixture.accepts = [](std::size_t offer) { return offer == 2; };  // the first of the second flush
  EXPECT_EQ(fixture.flush(), (AnalyticsActivityRecorder::FlushResult{true, 2, 1}));
  EXPECT_EQ(fixture.offered[2], (Event{Event::VisualizationSummary{Vis::treemap, 0, 3, 0}}));
  EXPECT_EQ(recorder.panels.at(Event::Panel::fileKinds).opened, 1) << "only the accepted summary was taken off";

  fixture.holding = true;
  // All four calls run in one turn of the queue, so the second zoom and the second flush come
  // before the sink has answered.
  fixture.recorder->perform([](AnalyticsActivityRecorder& r) {
    r.recordVisualizationZoom(Vis::treemap, 2);
    r.flush();
    r.recordVisualizationZoom(Vis::treemap, 3);  // while the sink holds the treemap summary
    r.flush();                                    // a second flush meanwhile does not run
  });
  fixture.queue->drain();
  // Summaries are offered one at a time: the panel summary still pending from before waits for the
  // treemap answer.
  ASSERT_EQ(fixture.held.size(), 1u);
  fixture.held[0](true);
  fixture.queue->drain();
  // The counter stood at 2 when offered and reached 5 meanwhile. Accepting takes off the offered 2
  // and leaves 3; resetting to zero would lose the later zooms.
  EXPECT_EQ(recorder.visualization.at(Vis::treemap).zoom, 3);
  EXPECT_TRUE(recorder.flushInProgress) << "the panel summary is still offered";
}

TEST(AnalyticsActivityRecorder, ADisabledRecorderIgnoresEverythingAndTheToolIsReportedOnce) {
  RecorderFixture disabled(false);
  disabled.recorder->recordVisualizationZoom(Vis::treemap, 1);
  disabled.recorder->recordCLIUsed();
  EXPECT_EQ(disabled.flush(), AnalyticsActivityRecorder::FlushResult{});
  EXPECT_TRUE(disabled.offered.empty());

  RecorderFixture fixture;
  AnalyticsActivityRecorder& recorder = *fixture.recorder;
  recorder.recordCLIUsed();
  recorder.recordCLIUsed();
  fixture.flush();
  // Switching off and on again does not rearm the report, so the third use below adds no second
  // event.
  recorder.setEnabled(false);
  recorder.setEnabled(true);
  recorder.recordCLIUsed();
  fixture.flush();
  EXPECT_EQ(fixture.offered, std::vector<Event>{Event{Event::CLIUsed{}}});

  // One more action at the largest value must leave it there, since signed overflow is undefined
  // in C++.
  recorder.session.completedActions = std::numeric_limits<std::int64_t>::max();
  recorder.recordCompletedAction();
  EXPECT_EQ(recorder.session.completedActions, std::numeric_limits<std::int64_t>::max());
  // Turning collection off also wipes the session counts already gathered.
  recorder.setEnabled(false);
  EXPECT_EQ(recorder.session, AnalyticsActivitySession{});
}

}  // namespace
}  // namespace quorrel
