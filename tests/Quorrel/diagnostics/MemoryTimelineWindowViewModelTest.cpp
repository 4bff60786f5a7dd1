/*
 * Checks the view model behind the timeline window against a real controller whose snapshot the
 * tests replace directly. A published snapshot reaches the view model through its subscription and
 * becomes the presentation, from which the body and the visible range follow. Stopping resets the
 * presentation and the selected time, and starting again takes up the controller's current
 * snapshot.
 */
#include "Quorrel/diagnostics/MemoryTimelineWindowViewModel.h"

#include <gtest/gtest.h>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using Body = MemoryTimelineWindowViewModel::Body;

const Timestamp kWindowNow = Timestamp{} + 1'765'823'400s;

// A controller whose published timeline the test sets directly, and a view model over it.
struct TimelineWindowFixture : ::testing::Test {
  MainQueue queue;
  ManualClock clock;
  // The memory reader gives no reading, so the measured samples in these tests come from publish
  // alone.
  MemoryTimelineController controller{queue, clock, [] { return kWindowNow; },
                                      [] { return std::optional<MemoryTimelineMemoryReading>(); }};
  MemoryTimelineWindowViewModel viewModel{controller, [] { return kWindowNow; }};
  int presentationChanges = 0;
  // Counts changes of the presentation from here on; a doubled subscription to the controller
  // would show as a second change for one publish.
  ObservationToken counting = viewModel.presentation.subscribe([this](const auto&) { ++presentationChanges; });

  // Lets background work settle while the queue, clock and controller still exist; they are
  // destroyed after this body.
  ~TimelineWindowFixture() override { settleBackgroundWork(queue); }

  void publish(std::vector<std::chrono::seconds> sampleTimes) {
    MemoryTimelineSnapshot snapshot;
    for (std::size_t index = 0; index < sampleTimes.size(); ++index) {
      snapshot.samples.push_back({index, kWindowNow + sampleTimes[index], 100, 1000});
    }
    controller.snapshot = std::move(snapshot);
  }
};

TEST_F(TimelineWindowFixture, StartingTwiceKeepsOneSubscription) {
  // The view model observes from its construction, as the tests that publish without this call
  // rely on, so this is already the second start.
  viewModel.startObservingController();
  controller.collectionEnabled = true;
  publish({1s});
  EXPECT_EQ(presentationChanges, 1);
  EXPECT_EQ(viewModel.body(), Body::ready);
}

TEST_F(TimelineWindowFixture, StoppingDropsTheTimelineAndThePinAndReopeningShowsItAgain) {
  controller.collectionEnabled = true;
  publish({1s, 2s});
  viewModel.selectedTime = kWindowNow + 1s;
  viewModel.stopObservingController();
  EXPECT_EQ(*viewModel.presentation, MemoryTimelinePresentation::loading());
  EXPECT_EQ(*viewModel.selectedTime, std::nullopt);
  EXPECT_EQ(viewModel.body(), Body::loading);

  // Published while the view model is stopped: it must stay unseen until the restart, which then
  // shows it without another publish.
  publish({1s, 2s, 3s});
  EXPECT_TRUE(viewModel.presentation->samples.empty()) << "not observing while closed";
  viewModel.startObservingController();
  EXPECT_EQ(viewModel.presentation->samples.size(), 3U);
  EXPECT_EQ(*viewModel.selectedTime, std::nullopt);
}

TEST_F(TimelineWindowFixture, BodyFollowsCollectionThenTheTimeline) {
  publish({1s});
  EXPECT_EQ(viewModel.body(), Body::collectionOff) << "off wins over samples";
  controller.collectionEnabled = true;
  EXPECT_EQ(viewModel.body(), Body::ready);
  controller.snapshot = {};
  EXPECT_EQ(viewModel.body(), Body::empty);
}

TEST_F(TimelineWindowFixture, VisibleRangeEndsAtTheNewestSampleOrNowAndStartsAtTheFirst) {
  // Without samples the range ends at now and reaches back the full 7200 s.
  EXPECT_EQ(viewModel.visibleRange(), (MemoryTimelineTimeRange{kWindowNow - 7200s, kWindowNow}));
  publish({-30s, -10s});
  // The samples span only 20 s, so the start moves back to 60 s before the newest: -10 - 60 = -70.
  EXPECT_EQ(viewModel.visibleRange(), (MemoryTimelineTimeRange{kWindowNow - 70s, kWindowNow - 10s}))
      << "at least a minute";
  publish({-1800s, -10s});
  EXPECT_EQ(viewModel.visibleRange(), (MemoryTimelineTimeRange{kWindowNow - 1800s, kWindowNow - 10s}))
      << "from the first sample";
  publish({-9000s, -10s});
  // The first sample is 8990 s before the newest, so the start is capped at -10 - 7200 = -7210.
  EXPECT_EQ(viewModel.visibleRange(), (MemoryTimelineTimeRange{kWindowNow - 7210s, kWindowNow - 10s}))
      << "at most the retention window";
  EXPECT_DOUBLE_EQ(viewModel.sampleTolerance(), 15);
}

TEST_F(TimelineWindowFixture, APinSurvivesNewSnapshots) {
  controller.collectionEnabled = true;
  publish({1s});
  viewModel.selectedTime = kWindowNow + 1s;
  // The new snapshot still holds the sample at +1 s but has a newer one; the selection must not
  // jump to it.
  publish({1s, 3s});
  EXPECT_EQ(*viewModel.selectedTime, kWindowNow + 1s);
  EXPECT_EQ(viewModel.chartContent().selectedTime, kWindowNow + 1s);
}

}  // namespace
}  // namespace quorrel
