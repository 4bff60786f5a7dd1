/*
 * Checks how layers are prepared on one queue and handed over on another, with both queues drained
 * by hand so that a test can hold a result at a chosen point. A request posts work to the workers
 * queue, the finished layers travel back through mainQueue, and taking them calls the callback
 * that raises taken. Counting those calls shows which results were accepted and which were
 * dropped.
 */
#include "Quorrel/viewer/visualizations/render/TreemapLayerPreparation.h"

#include <gtest/gtest.h>

#include "Quorrel/layout/FileKindCategory.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/layout/TreemapTestTree.h"

namespace quorrel {
namespace {

// A 600 x 400 treemap of a small folder; the preparation's work and its main queue are queues the
// test runs by hand, so it decides what has run when.
struct PreparationFixture : ::testing::Test {
  std::shared_ptr<const TreemapRender> render = [] {
    ensureOffscreenApplication();
    TreemapLayoutKey key;
    key.rootPath = "/r";
    key.zoomedPath = "/r";
    using treemap_test::file;
    using treemap_test::folder;
    return std::make_shared<const TreemapRender>(TreemapRender::render(
        key, folder("r", {file("movie.mp4", 500), folder("src", {file("main.cpp", 200), file("util.cpp", 100)})}),
        "/r", {0, 0, 600, 400}, ColorMode::dark, 1));
  }();
  MainQueue workers;
  MainQueue mainQueue;
  int taken = 0;
  // Optional so that a test can destroy it while a result is still under way. The callback
  // captures the fixture, which outlives the preparation.
  std::optional<TreemapLayerPreparation> preparation{std::in_place, workers, mainQueue, [this] { ++taken; }};

  TreemapLayerPreparation::Inputs inputs(std::optional<FileKindCategory> category = std::nullopt) const {
    TreemapLayerPreparation::Inputs made;
    made.render = render;
    made.size = QSizeF(600, 400);
    made.background = Qt::black;
    made.category = category;
    return made;
  }
  void runBoth() {
    // Work on one queue may post to the other, so the loop ends only after a round in which both
    // ran nothing.
    while (workers.drain() + mainQueue.drain() > 0) {
    }
  }
};

TEST_F(PreparationFixture, PreparesTheLayersOfARequestOnceAndTakesThem) {
  preparation->request(inputs(FileKindCategory::video));
  EXPECT_FALSE(preparation->isCurrent());
  runBoth();
  ASSERT_TRUE(preparation->isCurrent());
  const auto& layers = *preparation->layers();
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(layers.image.size(), QSize(600, 400));
  EXPECT_FALSE(layers.labels.empty());
  ASSERT_TRUE(layers.category);
  EXPECT_EQ(layers.category->rects.size(), 1u) << "the one video";
  EXPECT_FALSE(layers.filter);

  preparation->request(inputs(FileKindCategory::video));
  EXPECT_EQ(workers.drain(), 0u) << "the same inputs again prepare nothing";
}

TEST_F(PreparationFixture, TheNewestRequestWinsAndAnOlderResultIsNeverTaken) {
  preparation->request(inputs(FileKindCategory::video));
  preparation->request(inputs(FileKindCategory::code));  // while the first waits to run
  preparation->request(inputs());
  runBoth();
  ASSERT_TRUE(preparation->isCurrent());
  EXPECT_EQ(taken, 1);
  EXPECT_FALSE(preparation->layers()->category);

  // A finished result that a newer request overtook on its way back is dropped.
  preparation->request(inputs(FileKindCategory::code));
  // Finishes the code layers but leaves them waiting in mainQueue, so the video request is newer
  // when they arrive. Only the video result raises taken, from 1 to 2.
  workers.drain();
  preparation->request(inputs(FileKindCategory::video));
  runBoth();
  EXPECT_EQ(taken, 2);
  ASSERT_TRUE(preparation->layers()->category);
  EXPECT_EQ(preparation->layers()->category->rects.size(), 1u);
}

TEST_F(PreparationFixture, AResultArrivingAfterThePreparationIsGoneIsDropped) {
  preparation->request(inputs());
  workers.drain();
  // The finished layers are still queued in mainQueue here, and draining it must neither throw nor
  // call the callback.
  preparation.reset();
  EXPECT_NO_THROW(runBoth());
  EXPECT_EQ(taken, 0);
}

}  // namespace
}  // namespace quorrel
