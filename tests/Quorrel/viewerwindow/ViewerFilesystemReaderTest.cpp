/*
 * Tests how the capacity of a volume is read and how a read that hangs is reported. The first test
 * calls the statvfs reader directly on real paths of the machine. The second replaces the reading
 * function with one that blocks, then drains the main queue and moves a manual clock, so the
 * deadline passes without real waiting.
 */
#include "Quorrel/viewerwindow/ViewerFilesystemReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

TEST(ViewerFilesystemReaderTest, MeasuresTheVolumeHoldingTheCapacityRootAndNothingForAMissingPath) {
  ViewerFilesystemReader::CapacityRequest request{"/", "", ScanRootKind::volume};
  // The lambda is called at once, so active is the control object itself; it reports active
  // throughout, so no read is cancelled.
  const auto active = [] {
    struct Always final : ScanIOControl {
      void sendHeartbeat() const override {}
      bool active() const override { return true; }
    };
    return Always{};
  }();
  const StorageCapacityObservation root = ViewerFilesystemReader::readCapacityFromStatvfs(request, active);
  ASSERT_TRUE(root.totalCapacityBytes.has_value());
  EXPECT_GT(*root.totalCapacityBytes, 0);
  // The available figure may be absent: -1 then passes, and only a figure above the total fails.
  EXPECT_LE(root.basicAvailableCapacityBytes.value_or(-1), *root.totalCapacityBytes);
  EXPECT_EQ(root.scanScope, StorageAccountingScanScope::wholeVolume);

  request = {"/no/such/root", "/no/such/root", ScanRootKind::directory};
  const StorageCapacityObservation missing = ViewerFilesystemReader::readCapacityFromStatvfs(request, active);
  EXPECT_EQ(missing, StorageCapacityObservation{}) << "no figures and no scope";

  // Figures of a path on another file system than the root's would describe another disk.
  request = {"/", "/proc", ScanRootKind::volume};
  EXPECT_EQ(ViewerFilesystemReader::readCapacityFromStatvfs(request, active), StorageCapacityObservation{});

  // Without a root kind the mount table tells a volume's root from a folder inside it.
  request = {"/", "", std::nullopt};
  EXPECT_EQ(ViewerFilesystemReader::readCapacityFromStatvfs(request, active).scanScope,
            StorageAccountingScanScope::wholeVolume);
  request = {"/usr/bin", "", std::nullopt};
  EXPECT_EQ(ViewerFilesystemReader::readCapacityFromStatvfs(request, active).scanScope,
            StorageAccountingScanScope::subtree);
}

TEST(ViewerFilesystemReaderTest, AReadPastItsDeadlineOrBesideABusyOneIsReportedNotRetried) {
  MainQueue queue;
  ManualClock clock;
  std::promise<void> release;
  // A shared_future can be copied, so the closure holding it can be copied too.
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
  // The first read still waits on released, so this one finds the reader busy.
  reader->readCapacity({"/r", "/r", std::nullopt}, {}, queue,
                       [&](ScanIOResult<StorageCapacityObservation> result) { second = result.outcome(); });
  ASSERT_TRUE(queue.drainUntil([&] { return second.has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(second, ScanIOOutcome::workerBudgetExhausted) << "one read at a time";

  // The blocked function has not returned, so the first answer can come only from the deadline.
  clock.advance(std::chrono::seconds(10));
  ASSERT_TRUE(queue.drainUntil([&] { return first.has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(first, ScanIOOutcome::timedOut);
  // The condition is never met, so this spends the 50 ms handling whatever else might still
  // arrive.
  queue.drainUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(queue.drain(), 0u) << "no second answer: nothing is retried";
  // Only now can the blocked read return.
  release.set_value();
}

}  // namespace
}  // namespace quorrel
