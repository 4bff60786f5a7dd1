/*
 * Checks the bookkeeping behind targeted rescans, with no scan or timer involved. Folders wait in
 * a sorted list without overlaps, are taken as one pass, and are marked as running one by one
 * between beginRescan and endRescan. Changes that arrive meanwhile are buffered for replay, and
 * numbered loops keep a cancelled pass from touching its successor.
 */
#include "core/volume/actor/VolumeTargetedRescanQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorrel {
namespace {

FSDelta rescanQueueDelta(const std::string& path) {
  FSDelta delta;
  delta.path = path;
  return delta;
}

TEST(VolumeTargetedRescanQueueTest, WaitingFoldersMergeAndARunningRescanCoversWhatLiesBelowIt) {
  VolumeTargetedRescanQueue queue("/r");
  queue.add({"/r/b/deep", "/r/a"});
  queue.add({"/r/b"});
  EXPECT_EQ(queue.pending(), (std::vector<std::string>{"/r/a", "/r/b"})) << "a folder takes in what lies below it";
  // The flag decides whether waiting folders count as cover or only the running ones do.
  EXPECT_TRUE(queue.covers("/r/b/deep/er", true));
  EXPECT_FALSE(queue.covers("/r/b/deep/er", false)) << "only waiting";

  const std::vector<std::string> pass = queue.takePending();
  EXPECT_EQ(pass, (std::vector<std::string>{"/r/a", "/r/b"}));
  EXPECT_FALSE(queue.hasPending());
  queue.beginRescan("/r/a");
  EXPECT_TRUE(queue.isRescanning());
  EXPECT_TRUE(queue.covers("/r/a/x", false));
  queue.add({"/r/a/x"});
  EXPECT_FALSE(queue.hasPending()) << "the running rescan covers it";
  queue.endRescan("/r/a");
  EXPECT_FALSE(queue.isRescanning());
}

TEST(VolumeTargetedRescanQueueTest, OnlyChangesBelowARunningRescanAreKeptForItsReplay) {
  VolumeTargetedRescanQueue queue("/r");
  EXPECT_FALSE(queue.bufferDuringRescans({rescanQueueDelta("/r/a/f")})) << "nothing runs";
  queue.beginRescan("/r/a");
  // Of the four changes two are kept: the one below the folder and the one on the folder itself.
  // "/r/ab" merely shares the text prefix, so paths have to be compared by whole components. The
  // false result does not mean that nothing was buffered.
  EXPECT_FALSE(queue.bufferDuringRescans(
      {rescanQueueDelta("/r/a/f"), rescanQueueDelta("/r/ab"), rescanQueueDelta("/r/a"), rescanQueueDelta("/r/b")}));
  const BoundedFSDeltaAccumulator::Drained drained = queue.bufferedDeltas().drain();
  ASSERT_EQ(drained.deltas.size(), 2U);
  EXPECT_EQ(drained.deltas[0].path, "/r/a/f");
  EXPECT_EQ(drained.deltas[1].path, "/r/a");

  (void)queue.bufferDuringRescans({rescanQueueDelta("/r/a/g")});
  queue.beginRescan("/r/c");
  EXPECT_TRUE(queue.bufferedDeltas().drain().deltas.empty()) << "a new rescan starts with an empty buffer";
}

TEST(VolumeTargetedRescanQueueTest, OneLoopRunsAtATimeAndACancelledOnesTurnsAreStale) {
  VolumeTargetedRescanQueue queue("/r");
  EXPECT_FALSE(queue.startLoop()) << "nothing waits";
  queue.add({"/r/a"});
  const std::optional<std::uint64_t> loop = queue.startLoop();
  ASSERT_TRUE(loop);
  EXPECT_FALSE(queue.startLoop()) << "one runs";
  EXPECT_TRUE(queue.isCurrentLoop(*loop));

  // Taken before the cancellation, because cancelLoop stops this token's source and puts a fresh
  // one in its place.
  const std::stop_token rescans = queue.stopToken();
  queue.cancelLoop();
  EXPECT_FALSE(queue.isCurrentLoop(*loop));
  EXPECT_TRUE(rescans.stop_requested()) << "its rescans stop";
  EXPECT_FALSE(queue.stopToken().stop_requested()) << "the next loop's do not";
  const std::optional<std::uint64_t> next = queue.startLoop();
  ASSERT_TRUE(next);
  // The old loop may report its end only after a new one has started, so endLoop must compare
  // numbers before it clears the running loop.
  queue.endLoop(*loop);
  EXPECT_FALSE(queue.startLoop()) << "a stale end leaves the running loop alone";
  queue.endLoop(*next);
  EXPECT_TRUE(queue.startLoop());

  // The skip serves one pass: taking it clears it, and the following pass waits for its debounce
  // again.
  queue.skipNextDebounce();
  EXPECT_TRUE(queue.takeDebounceSkip());
  EXPECT_FALSE(queue.takeDebounceSkip());
}

}  // namespace
}  // namespace quorrel
