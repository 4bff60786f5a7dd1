/*
 * Checks how a wait for access travels from the tracker to the chip that shows it. The tracker
 * holds at most one open interval and the last resolved one, and tells observers about both.
 * AccessWaitPresentation::derive turns that pair into a single state or nothing, and each window's
 * chip decides from that state, the time and its own dismissals what to show. The first two tests
 * run the tracker on a manual clock; the chip test passes times in directly.
 */
#include "Quorrel/viewer/window/AccessWaitTracker.h"

#include <vector>

#include <gtest/gtest.h>

#include "Quorrel/viewer/window/AccessWaitChip.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using Interval = AccessWaitTracker::Interval;
using namespace std::chrono_literals;

// The order of the members matters. The tracker takes the clock, and both observers are called
// while they are being registered, so the list they write to must already exist.
class AccessWaitTrackerTest : public ::testing::Test {
 protected:
  ManualClock clock;
  AccessWaitTracker tracker{clock};
  std::vector<std::string> heard;
  ObservationToken activeToken = tracker.observeActive([this](const std::optional<Interval>& interval) {
    heard.push_back(interval ? "active " + std::to_string(interval->id) : "active none");
  });
  ObservationToken resolvedToken = tracker.observeLastResolved([this](const std::optional<Interval>& interval) {
    heard.push_back(interval ? "resolved " + std::to_string(interval->id) : "resolved none");
  });
};

TEST_F(AccessWaitTrackerTest, AFinishResolvesOnlyTheOpenIntervalAndAnnouncesResolvedBeforeIdle) {
  EXPECT_EQ(heard, (std::vector<std::string>{"active none", "resolved none"})) << "current values at once";
  heard.clear();
  tracker.finish(1, AccessWaitOutcome::failed);
  EXPECT_TRUE(heard.empty()) << "a finish before any begin";

  const std::uint64_t first = tracker.begin(AccessWaitKind::authorize);
  // A second begin replaces the open interval without resolving it: observers hear "active 2" but
  // no "resolved 1", and finishing id 1 afterwards changes nothing.
  const std::uint64_t second = tracker.begin(AccessWaitKind::reauthorize);
  tracker.finish(first, AccessWaitOutcome::cancelled);
  EXPECT_EQ(tracker.active()->id, second) << "the replaced interval's finish is ignored";
  EXPECT_EQ(tracker.lastResolved(), std::nullopt);

  clock.advance(3s);
  tracker.finish(second, AccessWaitOutcome::failed);
  EXPECT_EQ(heard, (std::vector<std::string>{"active 1", "active 2", "resolved 2", "active none"}));
  // The clock moved 3 s between begin and finish, so the interval starts at now minus 3 s and ends
  // at now.
  EXPECT_EQ(tracker.lastResolved(), (Interval{second, AccessWaitKind::reauthorize, clock.now() - 3s, clock.now(),
                                              AccessWaitOutcome::failed}));
  heard.clear();
  // The repeat brings a different outcome on purpose: the first one, failed, must stand.
  tracker.finish(second, AccessWaitOutcome::selectionMade);
  EXPECT_TRUE(heard.empty()) << "a repeated finish";
  EXPECT_EQ(tracker.lastResolved()->outcome, AccessWaitOutcome::failed);

  std::optional<Interval> late;
  const ObservationToken lateToken =
      tracker.observeLastResolved([&](const std::optional<Interval>& interval) { late = interval; });
  EXPECT_EQ(late, tracker.lastResolved()) << "a window opened later sees the last result at once";
}

TEST_F(AccessWaitTrackerTest, ThePresentationShowsTheOpenWaitElseTheLastFailureOrCancellation) {
  EXPECT_EQ(AccessWaitPresentation::derive(tracker.active(), tracker.lastResolved()), std::nullopt);
  const std::uint64_t failed = tracker.begin(AccessWaitKind::authorize);
  tracker.finish(failed, AccessWaitOutcome::failed);
  tracker.begin(AccessWaitKind::reauthorize);
  EXPECT_EQ(AccessWaitPresentation::derive(tracker.active(), tracker.lastResolved()),
            (AccessWaitPresentation{AccessWaitPresentation::State::active, AccessWaitKind::reauthorize}))
      << "an open wait hides the earlier failure";
  // A cancellation carries its end time and a failure its interval id, because the chip lets the
  // first run out by time and hides the second by id.
  tracker.finish(tracker.active()->id, AccessWaitOutcome::cancelled);
  EXPECT_EQ(AccessWaitPresentation::derive(tracker.active(), tracker.lastResolved()),
            (AccessWaitPresentation{AccessWaitPresentation::State::cancelled, AccessWaitKind::reauthorize, 0,
                                    clock.now()}));
  tracker.finish(tracker.begin(AccessWaitKind::authorize), AccessWaitOutcome::failed);
  EXPECT_EQ(AccessWaitPresentation::derive(tracker.active(), tracker.lastResolved()),
            (AccessWaitPresentation{AccessWaitPresentation::State::failed, AccessWaitKind::authorize,
                                    tracker.lastResolved()->id}));
  // A successful selection is kept as the last result but gives nothing to present, so it also
  // clears the earlier failure from view.
  tracker.finish(tracker.begin(AccessWaitKind::authorize), AccessWaitOutcome::selectionMade);
  EXPECT_TRUE(tracker.lastResolved().has_value());
  EXPECT_EQ(AccessWaitPresentation::derive(tracker.active(), tracker.lastResolved()), std::nullopt);
}

TEST(AccessWaitChip, ShowsACancellationForFourSecondsAndAFailureUntilThisChipDismissesIt) {
  using State = AccessWaitPresentation::State;
  using Appearance = AccessWaitChip::Appearance;
  // The cases count from this end time. The limit is exclusive: 3999 ms after it the cancellation
  // still shows, at exactly 4 s it is hidden. With the clock set back 10 s the elapsed time is
  // negative, which is still under the limit.
  const Clock::TimePoint ended{100s};
  const AccessWaitPresentation cancelled{State::cancelled, AccessWaitKind::authorize, 0, ended};
  struct Case {
    const char* what;
    std::optional<AccessWaitPresentation> presentation;
    Clock::TimePoint now;
    Appearance expected;
  };
  const Case cases[] = {
      {"nothing", std::nullopt, ended, Appearance::hidden},
      {"waiting", AccessWaitPresentation{State::active, AccessWaitKind::authorize}, ended, Appearance::waiting},
      {"cancelled just now", cancelled, ended + 3999ms, Appearance::cancellation},
      {"cancelled 4 s ago", cancelled, ended + 4s, Appearance::hidden},
      {"a clock set back", cancelled, ended - 10s, Appearance::cancellation},
      {"failed", AccessWaitPresentation{State::failed, AccessWaitKind::authorize, 7}, ended, Appearance::failure},
  };
  const AccessWaitChip fresh;
  for (const Case& c : cases) {
    EXPECT_EQ(fresh.appearance(c.presentation, c.now), c.expected) << c.what;
  }

  AccessWaitChip window1;
  const AccessWaitChip window2;
  const AccessWaitPresentation failure{State::failed, AccessWaitKind::reauthorize, 7};
  window1.showDetail = true;
  // Dismissing closes the detail and is remembered by id in this chip only. Failure 7 is then
  // hidden here but not in window2, and failure 8 does not match, so it shows.
  window1.dismissFailure(7);
  EXPECT_FALSE(window1.showDetail);
  EXPECT_EQ(window1.appearance(failure, ended), Appearance::hidden);
  EXPECT_EQ(window2.appearance(failure, ended), Appearance::failure) << "each window dismisses its own";
  EXPECT_EQ(window1.appearance(AccessWaitPresentation{State::failed, AccessWaitKind::reauthorize, 8}, ended),
            Appearance::failure)
      << "a later failure shows again";
  // The label puts the outcome first and the kind of wait second, so reauthorize reads as renewing
  // access and authorize as plain access.
  EXPECT_EQ(AccessWaitChip::accessibilityLabel(Appearance::failure, AccessWaitKind::reauthorize),
            "Access not saved. Waiting to renew folder or volume access.");
  EXPECT_EQ(AccessWaitChip::accessibilityLabel(Appearance::cancellation, AccessWaitKind::authorize),
            "Closed without a selection. Waiting for folder or volume access.");
}

}  // namespace
}  // namespace quorrel
