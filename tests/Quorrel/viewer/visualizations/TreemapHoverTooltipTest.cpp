#include "Quorrel/viewer/visualizations/TreemapHoverTooltip.h"

#include <gtest/gtest.h>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"

namespace quorrel {
namespace {

struct TooltipFixture : ::testing::Test {
  ManualClock clock;
  MainQueue queue;
  int changes = 0;
  std::optional<TreemapHoverTooltip> tooltip{std::in_place, clock, queue, [this] { ++changes; }};

  void rest(std::chrono::milliseconds duration) {
    clock.advance(duration);
    queue.drain();
  }
  void TearDown() override {
    tooltip.reset();
    settleBackgroundWork(queue);
  }
};

TEST_F(TooltipFixture, ShowsAfterOneSecondOfRestAndStaysWithinTheTile) {
  tooltip->schedule("/r/a");
  rest(std::chrono::milliseconds(999));
  EXPECT_FALSE(tooltip->shownText());
  rest(std::chrono::milliseconds(1));
  EXPECT_EQ(tooltip->shownText(), "/r/a");
  tooltip->schedule("/r/a");  // moving within the tile
  rest(std::chrono::seconds(5));
  EXPECT_EQ(tooltip->shownText(), "/r/a");
  EXPECT_EQ(changes, 1);
  tooltip->schedule("/r/b");  // another tile: hidden at once, shown a second later
  EXPECT_FALSE(tooltip->shownText());
  rest(std::chrono::seconds(1));
  EXPECT_EQ(tooltip->shownText(), "/r/b");
}

TEST_F(TooltipFixture, ACancelledWaitNeverShowsEvenWhenItsTimerAlreadyFired) {
  tooltip->schedule("/r/a");
  rest(std::chrono::milliseconds(500));
  tooltip->schedule(std::nullopt);  // during the wait: the pointer moved off every tile
  rest(std::chrono::seconds(2));
  EXPECT_FALSE(tooltip->shownText());

  tooltip->schedule("/r/a");
  clock.advance(std::chrono::seconds(1));  // the timer fired; its reply waits on the queue
  tooltip->schedule(std::nullopt);
  queue.drain();
  EXPECT_FALSE(tooltip->shownText());
  EXPECT_EQ(changes, 0);

  tooltip->schedule("/r/a");
  clock.advance(std::chrono::seconds(1));
  tooltip.reset();  // the view is gone before the reply runs
  queue.drain();
}

TEST_F(TooltipFixture, EachHoverBeforeTheSecondRestartsTheWait) {
  tooltip->schedule("/r/a");
  rest(std::chrono::milliseconds(600));
  tooltip->schedule("/r/b");
  rest(std::chrono::milliseconds(600));
  EXPECT_FALSE(tooltip->shownText());
  rest(std::chrono::milliseconds(400));
  EXPECT_EQ(tooltip->shownText(), "/r/b");
}

}  // namespace
}  // namespace quorrel
