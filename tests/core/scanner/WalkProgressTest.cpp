// Progress noted by several walkers, each in its own slot: the caller sees the latest of them,
// and nothing noted while unwatched or after abandonment.

#include "core/scanner/WalkProgress.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

TEST(WalkProgressTest, TheCallerSeesTheLatestNoteOfAnyWalkerWhileWatching) {
  ManualClock clock;
  const Clock::TimePoint start = clock.now();
  WalkProgress progress(clock, 3);

  progress.note(1);  // unwatched: not timed
  EXPECT_EQ(progress.lastProgressSince(start), start);

  progress.startWatching();
  clock.advance(2s);
  progress.note(2);
  clock.advance(1s);
  progress.note(0);
  clock.advance(1s);
  EXPECT_EQ(progress.lastProgressSince(start), start + 3s);
  EXPECT_EQ(progress.lastProgressSince(start + 5s), start + 5s);  // never earlier than asked

  clock.advance(1s);
  progress.note(2);  // a later note of the walker that noted first
  EXPECT_EQ(progress.lastProgressSince(start), start + 5s);

  progress.abandon();
  clock.advance(1s);
  progress.note(1);
  EXPECT_EQ(progress.lastProgressSince(start), start + 5s);
  EXPECT_TRUE(progress.isAbandoned());
}

}  // namespace
}  // namespace quorrel
