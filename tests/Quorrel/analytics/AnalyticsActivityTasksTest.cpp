/*
 * Tests the timed work around the activity recorder: the periodic flush, the periodic Watch
 * sampling, and the switching of the recorder by user settings. Time moves only when a test calls
 * `pass`, which advances a manual clock and then drains the queue so that work made due by the
 * clock actually runs. The recorder is real; its sink accepts each offer and keeps it in
 * `offered`, which shows whether a flush took place.
 */
#include "Quorrel/analytics/AnalyticsActivityTasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

// The tasks on a queue the test drains, over a recorder whose sink keeps every offer.
struct TasksFixture {
  TasksFixture()
      : recorder(std::make_shared<AnalyticsActivityRecorder>(
            queue, true,
            [this](const AnalyticsEvent& event, std::function<void(bool)> answer) {
              offered.push_back(event);
              answer(true);
            })),
        tasks(AnalyticsActivityTasks::make(*queue, clock, recorder)) {}
  // The order matters: the tasks go first, then the clock runs out what is still waiting and the
  // queue takes what that posted, all while the recorder and `offered` still exist.
  ~TasksFixture() {
    tasks.reset();
    clock.advanceUntilIdle();
    queue->drain();
  }
  void pass(std::chrono::seconds time) {
    clock.advance(time);
    queue->drain();
  }

  // Queue, clock and recorder come before `tasks` because its initializer uses all three.
  std::shared_ptr<MainQueue> queue = std::make_shared<MainQueue>();
  ManualClock clock;
  std::vector<AnalyticsEvent> offered;
  std::shared_ptr<AnalyticsActivityRecorder> recorder;
  std::shared_ptr<AnalyticsActivityTasks> tasks;
};

TEST(AnalyticsActivityTasks, FlushesEveryFifteenMinutesAndNeverBefore) {
  TasksFixture fixture;
  fixture.tasks->startFlushLoop();
  // A started scan yields no summary here: the flush below offers one event, for the zoom alone.
  fixture.recorder->recordScanStarted();
  fixture.recorder->recordVisualizationZoom(AnalyticsEvent::Visualization::treemap, 3);
  // 899 seconds is one short of fifteen minutes; the single second after it completes the 900.
  fixture.pass(std::chrono::seconds(899));
  EXPECT_TRUE(fixture.offered.empty());
  fixture.pass(std::chrono::seconds(1));
  EXPECT_EQ(fixture.offered.size(), 1U);
  // Leaves something to send, so the unchanged offer count after cancelling shows that no flush
  // ran rather than that nothing was pending.
  fixture.recorder->recordVisualizationZoom(AnalyticsEvent::Visualization::treemap, 1);
  fixture.tasks->cancel();
  fixture.pass(std::chrono::seconds(900));
  EXPECT_EQ(fixture.offered.size(), 1U) << "a cancelled loop flushes no more";
}

TEST(AnalyticsActivityTasks, WatchSamplesAddUpSkippingNegativesAndSaturating) {
  constexpr auto largest = std::numeric_limits<std::int64_t>::max();
  TasksFixture fixture;
  // In the first round the -4 batches are skipped, leaving 3; the events are already at the
  // largest value, so 5 more change nothing; the changes add up to 2 + 1 = 3. The utilization of
  // -1 adds nothing to the total of 12.5 but still counts as a sample, giving 2.
  std::vector<std::vector<WatchPerformanceSnapshot>> rounds{
      {{.handlerUtilizationPercent = 12.5, .batchesReceived = -4, .eventsReceived = largest, .changedPathsApplied = 2},
       {.handlerUtilizationPercent = -1, .batchesReceived = 3, .eventsReceived = 5, .changedPathsApplied = 1}},
      {},
  };
  int asked = 0;
  fixture.tasks->startWatchSampling([&](std::function<void(std::vector<WatchPerformanceSnapshot>)> sampled) {
    // The first request gets round 0 and any later one the empty round 1, so the index stays
    // within the list.
    sampled(rounds[static_cast<std::size_t>(std::min(asked++, 1))]);
  });
  fixture.pass(std::chrono::seconds(59));
  EXPECT_EQ(asked, 0);
  fixture.pass(std::chrono::seconds(1));
  fixture.pass(std::chrono::seconds(60));  // no live Watch this time: nothing added
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(fixture.recorder->watch, (AnalyticsWatchCounters{.batches = 3,
                                                             .events = largest,
                                                             .changes = 3,
                                                             .utilizationTotal = 12.5,
                                                             .utilizationSampleCount = 2}));
}

TEST(AnalyticsActivityTasks, RecordsOnlyWithCollectionOnAndTheDisclosureAcknowledged) {
  struct Case {
    std::optional<bool> collection;
    std::optional<bool> acknowledged;
    bool recording;
  };
  // An unset collection choice counts as on, while an unset acknowledgement counts as not given.
  // Collection explicitly on therefore still records nothing when the disclosure is declined.
  for (const Case& entry : {Case{std::nullopt, std::nullopt, false}, Case{std::nullopt, true, true},
                            Case{false, true, false}, Case{true, false, false}}) {
    TasksFixture fixture;
    const auto defaults = UserDefaults::open("analytics-tasks", {});
    if (entry.collection) {
      defaults->set(settings::analyticsCollectionEnabled.key, *entry.collection);
    }
    if (entry.acknowledged) {
      defaults->set(settings::analyticsDisclosureAcknowledged.key, *entry.acknowledged);
    }
    // The recorder starts enabled, so the rows expecting false show that following the settings
    // really switched it off.
    fixture.tasks->followSettings(*defaults);
    fixture.queue->drain();
    EXPECT_EQ(fixture.recorder->enabled, entry.recording)
        << entry.collection.value_or(true) << " " << entry.acknowledged.value_or(false);
  }
}

}  // namespace
}  // namespace quorrel
