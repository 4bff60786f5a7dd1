#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::ViewerModelHarness;
using Reason = ViewerViewModel::CapacitySampleReason;

StorageCapacityObservation freeBytes(std::optional<std::int64_t> free) {
  return {10'000, free, free, free, StorageAccountingScanScope::subtree};
}

ScanIOResult<StorageCapacityObservation> measured(std::optional<std::int64_t> free) {
  return ScanIOResult<StorageCapacityObservation>::withValue(freeBytes(free));
}

// A live model whose volume reads as the test says, through the window's real capacity broker.
struct CapacityViewer {
  ViewerModelHarness h;
  std::shared_ptr<std::atomic<std::int64_t>> free = std::make_shared<std::atomic<std::int64_t>>(1000);
  std::shared_ptr<ViewerViewModel> model;

  explicit CapacityViewer(ViewerViewModel::Duration flushInterval = 1s) {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(ViewerModelHarness::root);
    arguments.volumeActor = h.actor;
    arguments.flushInterval = flushInterval;
    arguments.investigationFilterStore = h.filterStore;
    arguments.viewerFilesystemReader = ViewerFilesystemReader::make(
        [free = free](const ViewerFilesystemReader::CapacityRequest&, const ScanIOControl&) {
          return freeBytes(free->load());
        },
        h.clock);
    model = ViewerViewModel::make(h.services(), std::move(arguments));
    model->capacity().setShowFreeSpace(true);
    EXPECT_TRUE(h.queue.drainUntil([&] { return !model->capacity().isSampling(); }, 20s)) << "no first measurement";
    // The root's identity is read at creation too, on a worker of the reader's own: its answer
    // must land before the queue it is posted to goes.
    EXPECT_TRUE(h.queue.drainUntil([&] { return !model->growthBaseline().isReadingBaselineRootIdentity(); }, 20s)) << "no identity read";
  }

  // A read still on its way is refused at once; its call still ends on a worker thread, timed by
  // the harness's clock, so the clock and the queue stay until it has.
  ~CapacityViewer() {
    model->stop();
    settleBackgroundWork(h.queue);
  }

  std::vector<std::int64_t> animate(std::int64_t target, ViewerViewModel::Duration step) {
    std::vector<std::int64_t> shown;
    model->capacity().applySample(measured(target), model->capacity().sampleGeneration(), Reason::scanCompleted);
    for (int index = 0; index < ViewerCapacity::freeSpaceGrowthStepCount; ++index) {
      h.advance(step);
      shown.push_back(*model->capacity().animatedFreeSpaceBytes);
    }
    return shown;
  }
};

TEST(ViewerCapacityTest, ALiveModelMeasuresAtCreationAndOnlyTheNewestMeasurementCounts) {
  CapacityViewer viewer;
  ViewerViewModel& model = *viewer.model;
  EXPECT_EQ(*model.capacity().animatedFreeSpaceBytes, 1000);
  EXPECT_TRUE(*model.capacity().freeSpaceSupported);
  EXPECT_EQ(model.capacity().scanScope(), StorageAccountingScanScope::subtree);
  EXPECT_EQ(*model.capacity().volumeTotalCapacityBytes, 10'000);

  // Two back to back: the first one's answer, however late, finds a newer generation.
  *viewer.free = 2000;
  model.sampleCapacity(Reason::freeSpaceShown);
  const std::uint64_t first = model.capacity().sampleGeneration();
  model.sampleCapacity(Reason::freeSpaceShown);
  ASSERT_TRUE(viewer.h.queue.drainUntil([&] { return !model.capacity().isSampling(); }, 20s));
  EXPECT_EQ(*model.capacity().animatedFreeSpaceBytes, 2000);
  model.capacity().applySample(measured(5), first, Reason::initial);
  EXPECT_EQ(*model.capacity().animatedFreeSpaceBytes, 2000);

  // A broker without an answer keeps every figure.
  for (ScanIOOutcome outcome : {ScanIOOutcome::timedOut, ScanIOOutcome::cancelled, ScanIOOutcome::workerBudgetExhausted}) {
    model.capacity().applySample(ScanIOResult<StorageCapacityObservation>(outcome), model.capacity().sampleGeneration(),
                              Reason::initial);
    EXPECT_EQ(*model.capacity().animatedFreeSpaceBytes, 2000);
    EXPECT_EQ(model.capacity().observation(), freeBytes(2000));
  }
}

TEST(ViewerCapacityTest, NoUsableFreeFigureDropsTheTileToZeroAtOnce) {
  for (std::optional<std::int64_t> free : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{0},
                                           std::optional<std::int64_t>{-5}}) {
    CapacityViewer viewer;
    viewer.model->capacity().applySample(measured(free), viewer.model->capacity().sampleGeneration(), Reason::scanCompleted);
    EXPECT_FALSE(*viewer.model->capacity().freeSpaceSupported);
    EXPECT_EQ(*viewer.model->capacity().animatedFreeSpaceBytes, 0);
    EXPECT_FALSE(viewer.model->capacity().isGrowingFreeSpace()) << "no animation";
  }
}

TEST(ViewerCapacityTest, TheTileGrowsInEightEvenStepsOfTheFlushIntervalButNoShorterThan375ms) {
  CapacityViewer standard(1s);
  EXPECT_EQ(standard.animate(2000, 1s),
            (std::vector<std::int64_t>{1125, 1250, 1375, 1500, 1625, 1750, 1875, 2000}));
  EXPECT_EQ(standard.model->capacity().freeSpaceGrowthTargetBytes(), std::nullopt);

  CapacityViewer fast(250ms);
  fast.model->capacity().applySample(measured(2000), fast.model->capacity().sampleGeneration(), Reason::scanCompleted);
  fast.h.advance(374ms);
  EXPECT_EQ(*fast.model->capacity().animatedFreeSpaceBytes, 1000);
  fast.h.advance(1ms);
  EXPECT_EQ(*fast.model->capacity().animatedFreeSpaceBytes, 1125);

  // Switched off midway: it stays where it got to.
  fast.h.advance(375ms);
  fast.model->setShowFreeSpace(false);
  EXPECT_EQ(fast.model->capacity().freeSpaceGrowthTargetBytes(), std::nullopt);
  fast.h.advance(10s);
  EXPECT_EQ(*fast.model->capacity().animatedFreeSpaceBytes, 1250);

  // Hidden when a scan completes: no animation, but the new figure at once, since the Other used
  // estimate reads it; shown again: measured and set at once.
  fast.model->capacity().applySample(measured(2600), fast.model->capacity().sampleGeneration(), Reason::scanCompleted);
  EXPECT_EQ(*fast.model->capacity().animatedFreeSpaceBytes, 2600);
  EXPECT_FALSE(fast.model->capacity().isGrowingFreeSpace());
  *fast.free = 3000;
  fast.model->setShowFreeSpace(true);
  ASSERT_TRUE(fast.h.queue.drainUntil([&] { return !fast.model->capacity().isSampling(); }, 20s));
  EXPECT_EQ(*fast.model->capacity().animatedFreeSpaceBytes, 3000);
}

}  // namespace
}  // namespace quorrel
