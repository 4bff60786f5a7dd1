/*
 * Checks how the reader reports a capacity read that hangs and a second one asked for meanwhile.
 * The capacity function blocks on a promise, a manual clock drives the deadline, and both outcomes
 * arrive by draining the main queue.
 */
#include "Quorrel/viewer/window/ViewerFilesystemReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

TEST(ViewerFilesystemReaderTest, AReadPastItsDeadlineOrBesideABusyOneIsReportedNotRetried) {
  MainQueue queue;
  ManualClock clock;
  std::promise<void> release;
  // Shared, because the capacity function's capture has to be copyable.
  std::shared_future<void> released = release.get_future().share();
  const auto reader = ViewerFilesystemReader::make(
      [released](const ViewerFilesystemReader::CapacityRequest&, const ScanIOControl&) {
        released.wait();  // a volume that does not answer
        return StorageCapacityObservation{};
      },
      clock);
  std::optional<ScanIOOutcome> first;
  std::optional<ScanIOOutcome> second;
  reader->readCapacity({"/r", "/r", std::nullopt}, {}, queue,
                       [&](ScanIOResult<StorageCapacityObservation> result) { first = result.outcome(); });
  reader->readCapacity({"/r", "/r", std::nullopt}, {}, queue,
                       [&](ScanIOResult<StorageCapacityObservation> result) { second = result.outcome(); });
  // The second request is answered first, while the first still hangs; the 20 seconds only cap the
  // real waiting.
  ASSERT_TRUE(queue.drainUntil([&] { return second.has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(second, ScanIOOutcome::workerBudgetExhausted) << "one read at a time";

  // Moves the deadline into the past without waiting for it.
  clock.advance(std::chrono::seconds(10));
  ASSERT_TRUE(queue.drainUntil([&] { return first.has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(first, ScanIOOutcome::timedOut);
  // The condition never holds, so this gives a stray answer 50 real milliseconds to arrive.
  queue.drainUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(queue.drain(), 0u) << "no second answer: nothing is retried";
  // Lets the blocked worker finish.
  release.set_value();
}

}  // namespace
}  // namespace quorrel
