/*
 * Runs the real render engine end to end: a model adopts a tree of about ten thousand nodes, three
 * layouts are requested, and worker threads compute them while the test drains the main queue
 * until the model holds all three renders. Each render must carry the key its pipeline last
 * requested, along with a picture that is not null. A second treemap request that changes only the
 * theme must then reuse the tiles and the interaction index and replace just the bitmap.
 */
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

constexpr std::string_view kRoot = "/data";

// 100 folders of 99 files: 10,000 nodes with the folders and the root.
IndexNode tenThousandNodes() {
  IndexNode root(kRoot, 0, Timestamp{}, NodeKind::directory, std::nullopt);
  for (int folderIndex = 0; folderIndex < 100; ++folderIndex) {
    IndexNode folder("d" + std::to_string(folderIndex), 0, Timestamp{}, NodeKind::directory, std::nullopt);
    for (int fileIndex = 0; fileIndex < 99; ++fileIndex) {
      // Sizes run from 1000 to 5741 bytes (1000 + 99 * 37 + 98 * 11), so the tiles differ in area
      // but none dwarfs the rest.
      folder.addChild(IndexNode("f" + std::to_string(fileIndex) + ".txt", 1000 + folderIndex * 37 + fileIndex * 11,
                                Timestamp(std::chrono::seconds(1'600'000'000)), NodeKind::file, std::nullopt));
    }
    root.addChild(std::move(folder));
  }
  return root;
}

TEST(VisualizationRenderEngineTest, RealEnginesPublishRendersOfTheRequestedKeysWithPictures) {
  ensureOffscreenApplication();
  // The queue, clock and notification center are declared before the model that is handed them, so
  // they are destroyed after it.
  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  const std::shared_ptr<UserDefaults> settings = UserDefaults::open("render-engine-test", {});
  ViewerViewModel::Arguments arguments;
  arguments.rootPath = std::string(kRoot);
  // The current date is a fixed time here and in the render requests below, so nothing in the
  // result depends on the day the test runs.
  const std::shared_ptr<ViewerViewModel> model =
      ViewerViewModel::make({.mainQueue = queue, .clock = clock, .settings = settings, .notifications = notifications,
                             .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); }},
                            std::move(arguments));
  // The shared executor does the computing and the disposal, while results come back through this
  // test's own queue. That is why the test must drain the queue before it can see a render.
  ViewerRenderRequests& requests = ViewerRenderRequests::attach(
      *model,
      {.mainQueue = queue, .workers = ComputeExecutor::shared(),
       .disposal = ComputeExecutor::shared(), .clock = clock, .settings = settings,
       .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); }},
      std::make_shared<const VisualizationRenderEngine>());
  model->adoptSnapshot(tenThousandNodes(), 3);

  VisualizationColoring coloring;
  coloring.semanticColorMode = SemanticColorMode::fileKind;
  requests.requestTreemapLayout(coloring, TreemapRequestPriority::interactive, 720, 450, 2);
  requests.requestSunburstLayout(coloring, TreemapRequestPriority::interactive, 400, 400, 2);
  requests.requestIcicleLayout(ColorMode::dark, ColorTheme::casino, 400, 300, 1);
  // The three renders may finish in any order, so the wait ends only when all are present. The
  // long limit leaves room for slow machines; a quick run returns as soon as the condition holds.
  ASSERT_TRUE(queue.drainUntil(
      [&] {
        return model->treemapRender->has_value() && model->sunburstRender->has_value() &&
               model->icicleRender->has_value();
      },
      std::chrono::seconds(120)))
      << "the three renders were not published within two minutes";

  // Copied by value, because the model's render is replaced further down and the first one's
  // bitmap, leaves and index are still needed for comparison.
  const TreemapRender treemap = *ViewerRenderRequests::treemapRenderOf(*model->treemapRender);
  EXPECT_EQ(treemap.key, *model->treemapPipeline.requestedKey());
  // 720 points at scale 2 make 1440 pixels. The key and the bitmap must agree on it.
  EXPECT_EQ(treemap.key.pixelWidth, 1440);
  EXPECT_EQ(treemap.key.indexVersion, 3u);
  ASSERT_TRUE(treemap.bitmap);
  EXPECT_FALSE(treemap.bitmap->pixels.isNull());
  EXPECT_EQ(treemap.bitmap->pixels.width(), 1440);
  // Only a lower bound of one tile per folder is asked for, so the test does not depend on how
  // many of the 9,900 files get a tile of their own.
  EXPECT_GE(treemap.leaves->size(), 100u);
  ASSERT_TRUE(treemap.interactionIndex);

  const auto sunburst = ViewerRenderRequests::sunburstRenderOf(*model->sunburstRender);
  EXPECT_EQ(sunburst->key, *model->sunburstPipeline.requestedKey());
  ASSERT_TRUE(sunburst->bitmap);
  EXPECT_FALSE(sunburst->bitmap->pixels.isNull());
  const auto icicle = ViewerRenderRequests::icicleRenderOf(*model->icicleRender);
  EXPECT_EQ(icicle->key, *model->iciclePipeline.requestedKey());
  ASSERT_TRUE(icicle->bitmap);
  EXPECT_FALSE(icicle->bitmap->pixels.isNull());
  // The model counts what the three pictures keep alive.
  for (const ViewerRetainedComponentKind kind : {ViewerRetainedComponentKind::treemapBitmap,
                                                 ViewerRetainedComponentKind::treemapInteractionIndex,
                                                 ViewerRetainedComponentKind::sunburstBitmap,
                                                 ViewerRetainedComponentKind::icicleBitmap}) {
    // The component pointer is asserted before use because a kind that retains nothing may have no
    // entry.
    const ViewerRetainedComponent* component = model->retainedVisualizationDiagnostics.component(kind);
    ASSERT_TRUE(component) << rawValue(kind);
    EXPECT_GT(component->estimatedRetainedBytes, 0u) << rawValue(kind);
  }

  // Another theme at the same size only draws again, over the same tiles and index.
  coloring.colorTheme = ColorTheme::forest;
  requests.requestTreemapLayout(coloring, TreemapRequestPriority::interactive, 720, 450, 2);
  // The first render is still in place, so waiting for a value would succeed at once. The theme in
  // the key is what tells the new render from the old one.
  ASSERT_TRUE(queue.drainUntil([&] { return (*model->treemapRender)->key.colorTheme == ColorTheme::forest; },
                               std::chrono::seconds(120)));
  const auto redrawn = ViewerRenderRequests::treemapRenderOf(*model->treemapRender);
  EXPECT_EQ(redrawn->key.colorTheme, ColorTheme::forest);
  // Equal index and leaves together with a different bitmap show that the layout was carried over
  // and only the drawing was repeated. The counter confirms that this happened exactly once.
  EXPECT_EQ(redrawn->interactionIndex, treemap.interactionIndex);
  EXPECT_EQ(redrawn->leaves, treemap.leaves);
  EXPECT_NE(redrawn->bitmap, treemap.bitmap);
  EXPECT_EQ(model->requestBookkeeping.completedTreemapRerasterCount, 1);
  // Work still running answers on this test's queue: let it finish while the queue lives.
  settleBackgroundWork(queue);
}

}  // namespace
}  // namespace quorrel
