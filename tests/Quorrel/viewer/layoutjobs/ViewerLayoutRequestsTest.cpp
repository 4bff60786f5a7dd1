/*
 * Checks how layout requests become jobs and how their results reach the view model. A request
 * puts a job into HeldWorkers, runNext() runs it on a thread of its own, and draining the main
 * queue publishes its answer, so a test can look at the state between those steps. CountingEngine
 * makes small renders and counts its calls, which tells a layout, a re-raster and a cache hit
 * apart. The growth tests add a store of starting scans that load on other threads, so they wait
 * on the queue with a time limit.
 */
#include "Quorrel/viewer/layoutjobs/ViewerLayoutRequests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <thread>
#include <unordered_map>

#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/savedscans/BaselineStoreTestSupport.h"

#include "bench/ScannedTree.h"
#include "core/documents/baseline/BaselineCodec.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

// A render as the requests see it: its key, an index whose identity tells a re-raster from a
// layout, and whether it carries Growth facts.
struct FakeTreemapRender {
  TreemapLayoutKey key;
  std::shared_ptr<const int> interactionIndex;
  bool growthFacts = false;
  std::vector<DeltaTreemapVisibleItem> items;  // its tiles: the zoomed folder's children
  DeltaTreemapFacts facts;

  // Copies everything but the key. The index pointer is shared, so a render shown again under a
  // newer key still compares as the same layout.
  FakeTreemapRender withKey(TreemapLayoutKey newKey) const {
    FakeTreemapRender copy = *this;
    copy.key = std::move(newKey);
    return copy;
  }
};
struct FakeSunburstRender {
  SunburstLayoutKey key;
};
struct FakeIcicleRender {
  IcicleLayoutKey key;
};

// What each index claims to weigh. Two renders that share an index must add up to 1000, not 2000.
constexpr std::uint64_t kFakeIndexBytes = 1000;

// Counts its calls and fails the test when one runs on the main thread. A treemap job stopped
// before it runs gives nothing, as the real layout does at its first poll point.
struct CountingEngine {
  using TreemapRender = FakeTreemapRender;
  using SunburstRender = FakeSunburstRender;
  using IcicleRender = FakeIcicleRender;

  struct Counts {
    // Taken on the thread that constructs the engine, which is the test's own thread and the one
    // that drains the queue.
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> layouts = 0;
    std::atomic<int> rerasters = 0;
    std::atomic<int> sunbursts = 0;
    std::atomic<int> icicles = 0;
    std::atomic<int> colourings = 0;
    std::atomic<bool> reusedHadGrowthFacts = false;
    std::optional<IndexNode> lastSubtree;  // written on the worker, read after it was joined
  };
  // Shared, because the fixture hands a copy of its engine to attach(): calls made on the copy
  // must show up in the counts the test reads from its own.
  std::shared_ptr<Counts> counts = std::make_shared<Counts>();

  // EXPECT records the failure and goes on, so a layout on the wrong thread still returns its
  // render and the test can finish.
  void offMainThread() const {
    EXPECT_NE(std::this_thread::get_id(), counts->mainThread) << "a layout ran on the main thread";
  }

  std::optional<FakeTreemapRender> layoutTreemap(const PendingLayoutRequest& request, const IndexNode& subtree,
                                                 std::stop_token stop) const {
    offMainThread();
    // Counted before the stop check, so a cancelled treemap job that reaches the engine still
    // raises the count although it gives no render.
    ++counts->layouts;
    counts->lastSubtree = subtree;
    if (stop.stop_requested()) {
      return std::nullopt;
    }
    // Each layout makes a new index, so equal pointers prove that no second layout took place. A
    // key with a baseline revision marks the render as carrying growth facts, although its fact
    // map starts empty.
    FakeTreemapRender render{request.key, std::make_shared<const int>(0),
                             request.key.semanticBaselineRevisionID.has_value(), {}, {}};
    // Tile paths are the zoomed path plus the child's name: with "/r" zoomed, the test tree gives
    // "/r/sub" and "/r/top". Only direct children become tiles, so "inner" gets none here.
    for (const IndexNodeView child : subtree.children()) {
      render.items.push_back({request.key.zoomedPath + "/" + std::string(child.name()), child.kind(), child.size()});
    }
    return render;
  }
  std::optional<FakeTreemapRender> rerasterTreemap(const PendingLayoutRequest& request,
                                                   const FakeTreemapRender& reused, std::stop_token stop) const {
    offMainThread();
    ++counts->rerasters;
    // Noted before anything is copied, so a test can tell whether old growth facts were taken off
    // before the render was handed over.
    counts->reusedHadGrowthFacts = reused.growthFacts;
    if (stop.stop_requested()) {
      return std::nullopt;
    }
    // The copy keeps the index and the tiles, and only the key changes. That is what a re-raster
    // means to these tests.
    FakeTreemapRender render = reused;
    render.key = request.key;
    return render;
  }
  // There is no stop token here, so a cancelled sunburst job still runs to its end and returns a
  // render. Dropping that render is up to whoever receives it.
  FakeSunburstRender layoutSunburst(const SunburstPendingRequest& request, const IndexNode&) const {
    offMainThread();
    ++counts->sunbursts;
    return {request.key};
  }
  FakeIcicleRender layoutIcicle(const IciclePendingRequest& request, const IndexNode&) const {
    offMainThread();
    ++counts->icicles;
    return {request.key};
  }
  // Keeps the key, the index and the tiles, and clears both the flag and the fact map so that the
  // two agree.
  static FakeTreemapRender withoutGrowthFacts(const FakeTreemapRender& render) {
    return {render.key, render.interactionIndex, false, render.items, {}};
  }
  static std::vector<DeltaTreemapVisibleItem> deltaTreemapVisibleItems(const FakeTreemapRender& render) {
    return render.items;
  }
  // One flag answers for all tiles. A render laid out under a key with a baseline revision
  // therefore counts as coloured even while its fact map is empty.
  static bool allLeavesHaveDeltaFacts(const FakeTreemapRender& render) { return render.growthFacts; }
  std::optional<FakeTreemapRender> colourTreemapByGrowth(
      const FakeTreemapRender& render, const DeltaTreemapFacts& facts,
      const TreemapLayoutKey& key, const ViewerLayoutSize&, double, std::stop_token stop) const {
    offMainThread();
    ++counts->colourings;
    if (stop.stop_requested()) {
      return std::nullopt;
    }
    // Index and tiles come from the render being coloured, while the key and the facts are new.
    // Colouring thus leaves the layout count and the index identity as they were.
    return FakeTreemapRender{key, render.interactionIndex, true, render.items, facts};
  }
  // The index is what a treemap render keeps alive; renders sharing it keep it once.
  static std::vector<ViewerRetainedAllocationEstimate> retainedAllocations(const FakeTreemapRender& render) {
    ViewerRetainedAllocationEstimate index;
    index.identity = render.interactionIndex;
    index.component = ViewerRetainedComponentKind::treemapInteractionIndex;
    index.estimatedRetainedBytes = kFakeIndexBytes;
    return {index};
  }
  static std::vector<ViewerRetainedAllocationEstimate> retainedAllocations(const FakeSunburstRender&) { return {}; }
  static std::vector<ViewerRetainedAllocationEstimate> retainedAllocations(const FakeIcicleRender&) { return {}; }
};

// Compute threads the test runs by hand: each job on a thread of its own, one at a time.
struct HeldWorkers final : Executor {
  std::deque<Task> jobs;
  void post(Task task) override { jobs.push_back(std::move(task)); }
  void runNext() {
    ASSERT_FALSE(jobs.empty()) << "no job was started";
    // The job leaves the deque before it runs, so `jobs` holds only what still waits, and anything
    // posted meanwhile goes to the back.
    Task job = std::move(jobs.front());
    jobs.pop_front();
    // Joining keeps the test thread off the deque while the job runs, and makes what the job
    // wrote, such as lastSubtree, readable afterwards.
    std::thread(std::move(job)).join();
  }
};

using Requests = ViewerLayoutRequests<CountingEngine>;

// "/r" holding "sub" (one file) and one file of its own.
IndexNode ViewerLayoutRequestsTestTree() {
  IndexNode sub("sub", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  sub.addChild(IndexNode("inner", 40, Timestamp{}, NodeKind::file, std::nullopt));
  IndexNode root("/r", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  // Two direct children, so a treemap of the root has two tiles. The tile limit test depends on
  // that number.
  root.addChild(std::move(sub));
  root.addChild(IndexNode("top", 10, Timestamp{}, NodeKind::file, std::nullopt));
  return root;
}

VisualizationColoring coloring(ColorTheme theme, SemanticColorMode mode = SemanticColorMode::fileKind) {
  VisualizationColoring made;
  made.colorTheme = theme;
  made.semanticColorMode = mode;
  return made;
}
// The same text as the name of the test tree's root node. Paths such as "/r/sub" rely on the two
// staying equal.
constexpr std::string_view kRoot = "/r";

class ViewerLayoutRequestsTest : public ::testing::Test {
 protected:
  ViewerLayoutRequestsTest() {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(kRoot);
    model = ViewerViewModel::make({.mainQueue = queue, .clock = clock, .settings = settings,
                                   .notifications = notifications,
                                   .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); },
                                   .backgroundWork = &treeWalks},
                                  std::move(arguments));
    // Needs the model made above. `requests` is a plain pointer to what attach() returned, and the
    // tests stop using it once the model is gone.
    requests = &Requests::attach(*model,
                                 {.mainQueue = queue, .workers = workers, .disposal = disposal, .clock = clock,
                                  .settings = settings,
                                  .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); }},
                                 std::make_shared<const CountingEngine>(engine));
  }

  static IndexNode tree() { return ViewerLayoutRequestsTestTree(); }

  void treemap(TreemapRequestPriority priority, ColorTheme theme = ColorTheme::casino,
               SemanticColorMode mode = SemanticColorMode::fileKind, double width = 400) {
    // The final 2 is the factor between the given width and the key's pixelWidth: the default 400
    // is expected as 800, and 100 as 200.
    requests->requestTreemapLayout(coloring(theme, mode), priority, width, 300, 2);
  }

  void runJob() {
    // Two steps, because the finished job only posts its answer: without the drain the model would
    // still show the old render, and a request waiting behind the job would not start.
    workers.runNext();
    queue.drain();
  }

  // Dereferences the shown render without a check, so a render must have been published before
  // this is called.
  const TreemapLayoutKey& shownKey() const { return (*model->treemapRender)->key; }

  // The queue, the clock and the workers are declared before the model, so they are destroyed
  // after it.
  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("layout-requests-test", {});
  HeldWorkers workers;
  MainQueue disposal;  // replaced renders are let go there; never run, nothing to free
  MainQueue treeWalks;  // the model's walks over each adopted tree; never run, so they post nothing
  CountingEngine engine;
  std::shared_ptr<ViewerViewModel> model;
  Requests* requests = nullptr;
};

TEST_F(ViewerLayoutRequestsTest, IdenticalRequestsStartOneJobAndThePublishedKeyIsTheRequests) {
  model->adoptSnapshot(tree(), 1);
  treemap(TreemapRequestPriority::background);
  // Its key equals that of the job still held, so it neither starts a second job nor waits behind
  // the first.
  treemap(TreemapRequestPriority::background);
  EXPECT_EQ(workers.jobs.size(), 1u);
  runJob();
  EXPECT_EQ(engine.counts->layouts, 1);
  ASSERT_TRUE(model->treemapRender->has_value());
  EXPECT_EQ(shownKey().pixelWidth, 800);
  EXPECT_EQ(shownKey().indexVersion, 1u);
  EXPECT_EQ(model->requestBookkeeping.completedTreemapRecursiveLayoutCount, 1);
  EXPECT_EQ(model->requestBookkeeping.completedTreemapInteractionIndexBuildCount, 1);
  EXPECT_EQ(model->treemapPipeline.completedCount(), 1);
  EXPECT_TRUE(requests->warmup.context.has_value());
  // The same render is now both shown and cached. The byte estimate below goes by the index's
  // identity, so it stays at 1000.
  EXPECT_EQ(model->treemapRenderCache().entries().size(), 1u);
  const ViewerRetainedComponent* index =
      model->retainedVisualizationDiagnostics.component(ViewerRetainedComponentKind::treemapInteractionIndex);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->estimatedRetainedBytes, kFakeIndexBytes) << "shown and kept, one index counted once";
}

TEST_F(ViewerLayoutRequestsTest, AFinishedJobWakesTheCommandLineWaitersOfItsVersion) {
  model->adoptSnapshot(tree(), 1);
  std::vector<std::string> answers;
  for (const VisualizationKind kind : {VisualizationKind::treemap, VisualizationKind::sunburst}) {
    model->cliControl().waitForPublication(kind, 1, std::chrono::seconds(5), [&answers, kind](bool published) {
      answers.push_back(std::string(rawValue(kind)) + (published ? " published" : " not published"));
    });
  }
  treemap(TreemapRequestPriority::interactive);
  requests->requestSunburstLayout({}, TreemapRequestPriority::interactive, 300, 300, 1);
  // Treemap and sunburst each have a pipeline, so both jobs are already waiting. They run in the
  // order they were asked for, which fixes the order of the answers.
  runJob();
  runJob();
  EXPECT_EQ(answers, (std::vector<std::string>{"treemap published", "sunburst published"}));
  EXPECT_EQ(model->cliControl().waiterCount(), 0u);
}

TEST_F(ViewerLayoutRequestsTest, ThreeRequestsDuringAJobRunTheThirdOnly) {
  model->adoptSnapshot(tree(), 1);
  treemap(TreemapRequestPriority::background, ColorTheme::casino, SemanticColorMode::fileKind, 100);
  // While the job for 100 is held, only the newest request is kept behind it, so 300 replaces 200.
  // The pixel widths shown are 200 and then 600, and 400 does not appear.
  treemap(TreemapRequestPriority::background, ColorTheme::casino, SemanticColorMode::fileKind, 200);
  treemap(TreemapRequestPriority::background, ColorTheme::casino, SemanticColorMode::fileKind, 300);
  runJob();
  EXPECT_EQ(shownKey().pixelWidth, 200) << "the first job publishes";
  runJob();
  EXPECT_EQ(shownKey().pixelWidth, 600);
  EXPECT_TRUE(workers.jobs.empty()) << "the second request never ran";
  EXPECT_EQ(engine.counts->layouts, 2);
}

TEST_F(ViewerLayoutRequestsTest, InteractiveCancelsARefreshOrWarmupJobButNeverAnInteractiveOne) {
  model->adoptSnapshot(tree(), 1);
  struct Case {
    TreemapRequestPriority running;
    bool cancelled;
  };
  // Grows by 10 with each request, so no key repeats and the cache cannot answer. The first case
  // asks for 110 and then 120, and ends at 240 pixels; the last ends at 320.
  double width = 100;
  for (const Case c : {Case{TreemapRequestPriority::background, true}, Case{TreemapRequestPriority::warmup, true},
                       Case{TreemapRequestPriority::interactive, false}}) {
    SCOPED_TRACE(static_cast<int>(c.running));
    const std::int64_t published = model->treemapPipeline.completedCount();
    treemap(c.running, ColorTheme::casino, SemanticColorMode::fileKind, width += 10);
    treemap(TreemapRequestPriority::interactive, ColorTheme::casino, SemanticColorMode::fileKind, width += 10);
    // The pipeline's task is still the first job here. The interactive request waits behind it
    // whether or not that job was cancelled, so two runs are needed in each case.
    ASSERT_TRUE(model->treemapPipeline.task());
    EXPECT_EQ(model->treemapPipeline.task()->isCancelled(), c.cancelled);
    runJob();
    // A cancelled job adds nothing to the completed count. One that was left alone publishes and
    // adds one before the interactive request gets its turn.
    EXPECT_EQ(model->treemapPipeline.completedCount(), published + (c.cancelled ? 0 : 1));
    runJob();
    EXPECT_EQ(shownKey().pixelWidth, static_cast<std::int64_t>(width * 2)) << "the interactive request ran";
  }
}

TEST_F(ViewerLayoutRequestsTest, AnExactHitAfterAnUpdateThatKeptTheZoomedFolderPublishesAtOnce) {
  // Kept in a variable so that the second tree can start as a copy of it, with the zoomed folder
  // being the very same node.
  const IndexNode first = tree();
  model->adoptSnapshot(first, 1);
  model->navigation().zoom("/r/sub");
  treemap(TreemapRequestPriority::interactive);
  runJob();
  const std::shared_ptr<const int> index = Requests::treemapRenderOf(*model->treemapRender)->interactionIndex;

  IndexNode updated = first;  // shares "sub"
  updated.addChild(IndexNode("new", 5, Timestamp{}, NodeKind::file, std::nullopt));
  model->adoptSnapshot(std::move(updated), 2);
  // The tree version went from 1 to 2, but the folder being shown did not change. The cached
  // render is published under a key with the new version, inside the call itself and without a
  // drain.
  treemap(TreemapRequestPriority::interactive);

  EXPECT_TRUE(workers.jobs.empty()) << "no job for a hit";
  EXPECT_EQ(shownKey().indexVersion, 2u);
  EXPECT_EQ(Requests::treemapRenderOf(*model->treemapRender)->interactionIndex, index);
  EXPECT_EQ(engine.counts->layouts, 1);
  EXPECT_EQ(model->requestBookkeeping.completedTreemapRecursiveLayoutCount, 1);
  EXPECT_EQ(model->treemapPipeline.completedCount(), 1) << "a hit counts nothing";
  EXPECT_FALSE(model->treemapPipeline.active());
}

TEST_F(ViewerLayoutRequestsTest, AThemeChangeRerastersKeepingTheInteractionIndex) {
  model->adoptSnapshot(tree(), 1);
  treemap(TreemapRequestPriority::interactive, ColorTheme::casino);
  runJob();
  const std::shared_ptr<const int> index = Requests::treemapRenderOf(*model->treemapRender)->interactionIndex;
  // Tree, zoom and size are as before and only the theme differs, so the finished render is
  // recoloured and its geometry is not computed again.
  treemap(TreemapRequestPriority::interactive, ColorTheme::forest);
  runJob();
  EXPECT_EQ(shownKey().colorTheme, ColorTheme::forest);
  EXPECT_EQ(Requests::treemapRenderOf(*model->treemapRender)->interactionIndex, index);
  EXPECT_EQ(engine.counts->rerasters, 1);
  EXPECT_EQ(model->requestBookkeeping.completedTreemapRerasterCount, 1);
  EXPECT_EQ(model->requestBookkeeping.completedTreemapRecursiveLayoutCount, 1);

  // The cache holds one render per colouring, so going back to the first theme finds its render
  // and publishes without a job.
  treemap(TreemapRequestPriority::interactive, ColorTheme::casino);
  EXPECT_TRUE(workers.jobs.empty()) << "the first colouring is still cached";
  EXPECT_EQ(shownKey().colorTheme, ColorTheme::casino);
}

TEST_F(ViewerLayoutRequestsTest, AGeometryHitWithAnotherBaselineDropsTheGrowthFacts) {
  model->adoptSnapshot(tree(), 1);
  // Set by hand in place of a real comparison. In growth mode this revision becomes part of the
  // key, which makes the engine mark the render as carrying growth facts.
  model->requestBookkeeping.lastDeltaTreemapBaselineRevisionID = "r1";
  treemap(TreemapRequestPriority::interactive, ColorTheme::casino, SemanticColorMode::growthDelta);
  runJob();
  ASSERT_TRUE(Requests::treemapRenderOf(*model->treemapRender)->growthFacts);

  model->requestBookkeeping.lastDeltaTreemapBaselineRevisionID = "r2";
  // Only the revision changed, so the geometry can be reused. The facts cannot: they describe
  // changes since "r1" and would colour the tiles wrongly under "r2".
  treemap(TreemapRequestPriority::interactive, ColorTheme::casino, SemanticColorMode::growthDelta);
  runJob();
  EXPECT_EQ(engine.counts->rerasters, 1);
  EXPECT_FALSE(engine.counts->reusedHadGrowthFacts);
  EXPECT_EQ(shownKey().semanticBaselineRevisionID, "r2");

  // Removes the shown render as well as the cached ones, and forgets the revision, so that a later
  // key cannot be built with it.
  requests->discardGrowthDeltaTreemapRenders(*model);
  EXPECT_FALSE(model->treemapRender->has_value());
  EXPECT_TRUE(model->treemapRenderCache().entries().empty());
  EXPECT_FALSE(model->requestBookkeeping.lastDeltaTreemapBaselineRevisionID);
}

TEST_F(ViewerLayoutRequestsTest, ZoomedPathMissingFromTheTreeLaysOutTheRootUnderTheRequestedPath) {
  const IndexNode root = tree();
  model->adoptSnapshot(root, 1);
  // No such folder in the tree. The layout falls back to the root, while the key keeps the path
  // that was asked for, so the same request is still recognised by its key.
  model->navigation().zoom("/r/gone");
  treemap(TreemapRequestPriority::interactive);
  runJob();
  ASSERT_TRUE(engine.counts->lastSubtree);
  // Compares node identity, not contents: the job must get the adopted root itself and not an
  // equal copy.
  EXPECT_TRUE(engine.counts->lastSubtree->isSameNode(**model->snapshotRoot));
  EXPECT_EQ(shownKey().zoomedPath, "/r/gone");
}

TEST_F(ViewerLayoutRequestsTest, BadInputRequestsNothingAndRecordsNothing) {
  // Asked before a tree was adopted, so there is nothing to lay out.
  treemap(TreemapRequestPriority::interactive);
  model->adoptSnapshot(tree(), 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Zero, negative, NaN and infinite widths have no pixel size. 1e300 is finite and positive, but
  // doubled it is far beyond what a 64-bit pixel count can hold.
  for (const double width : {0.0, -10.0, nan, infinity, 1e300}) {
    requests->requestTreemapLayout({}, TreemapRequestPriority::interactive, width, 300, 2);
    requests->requestSunburstLayout({}, TreemapRequestPriority::interactive, width, 300, 2);
    requests->requestIcicleLayout(ColorMode::light, ColorTheme::casino, width, 300, 2);
  }
  EXPECT_TRUE(workers.jobs.empty());
  EXPECT_FALSE(requests->warmup.context);
  EXPECT_FALSE(model->treemapPipeline.requestedKey());
}

TEST_F(ViewerLayoutRequestsTest, AResultArrivingAfterTheModelIsGoneDoesNothing) {
  model->adoptSnapshot(tree(), 1);
  treemap(TreemapRequestPriority::interactive);
  requests->requestSunburstLayout({}, TreemapRequestPriority::interactive, 300, 300, 1);
  // Both jobs are still held at this point, so they run and answer with no model left to publish
  // to.
  model.reset();
  workers.runNext();
  workers.runNext();
  // Each job still posts its answer, so two tasks run. They must notice that the model is gone and
  // leave it alone.
  EXPECT_EQ(queue.drain(), 2u);
}

TEST_F(ViewerLayoutRequestsTest, ANewScanDropsEveryRenderAndTheCache) {
  model->adoptSnapshot(tree(), 1);
  treemap(TreemapRequestPriority::interactive);
  requests->requestIcicleLayout(ColorMode::light, ColorTheme::casino, 300, 300, 1);
  runJob();
  runJob();
  ASSERT_TRUE(model->icicleRender->has_value());
  // Clears the renders of both kinds, the treemap cache and the warm-up context together, so
  // nothing from the previous scan can be shown or warmed up again.
  model->scanStateDidChange();
  EXPECT_FALSE(model->treemapRender->has_value());
  EXPECT_FALSE(model->icicleRender->has_value());
  EXPECT_TRUE(model->treemapRenderCache().entries().empty());
  EXPECT_FALSE(requests->warmup.context);
}

TEST_F(ViewerLayoutRequestsTest, SunburstWarmupIsCancelledByInteractiveAndLeavesTheRedrawFieldsAlone) {
  model->adoptSnapshot(tree(), 1);
  // A warm-up is no redraw the user waits for, so it neither starts the redraw timer nor replaces
  // the warm-up context.
  requests->requestSunburstLayout({}, TreemapRequestPriority::warmup, 300, 300, 1);
  EXPECT_FALSE(requests->redraws.visualizationRedrawStartedAt->has_value());
  EXPECT_FALSE(requests->warmup.context);
  requests->requestSunburstLayout(coloring(ColorTheme::forest), TreemapRequestPriority::interactive, 300, 300, 1);
  // The sunburst engine cannot be stopped midway, so the cancelled warm-up returns a render that
  // is then dropped. The same drain starts the interactive request, and that start sets the redraw
  // time.
  runJob();
  EXPECT_FALSE(model->sunburstRender->has_value()) << "the warm-up ran to its end but was cancelled";
  EXPECT_TRUE(requests->redraws.visualizationRedrawStartedAt->has_value()) << "the interactive job started";
  EXPECT_FALSE(requests->redraws.userActionRedrawStartedAt->has_value());
  // The redraw time was taken when the interactive job started, so the 20 ms passing now come out
  // as a duration of exactly 0.020 seconds.
  clock.advance(std::chrono::milliseconds(20));
  runJob();
  ASSERT_TRUE(model->sunburstRender->has_value());
  EXPECT_EQ((*model->sunburstRender)->key.colorTheme, ColorTheme::forest);
  EXPECT_EQ(*model->pacing().lastVisualizationRedrawKind, VisualizationKind::sunburst);
  EXPECT_DOUBLE_EQ(model->pacing().lastVisualizationRedrawDuration->value_or(0), 0.020);
  EXPECT_FALSE(requests->redraws.visualizationRedrawStartedAt->has_value());
}

TEST_F(ViewerLayoutRequestsTest, IcicleKeepsNoWarmupContextRedrawsAsTreemapAndNeverCancels) {
  model->adoptSnapshot(tree(), 1);
  requests->requestIcicleLayout(ColorMode::light, ColorTheme::casino, 300, 300, 1);
  // Icicle requests carry no priority, so a newer one has no ground to cancel the job in progress.
  // It waits: light is published first and dark after it.
  requests->requestIcicleLayout(ColorMode::dark, ColorTheme::casino, 300, 300, 1);
  EXPECT_FALSE(requests->warmup.context);
  EXPECT_EQ(*requests->redraws.visualizationRedrawKind, VisualizationKind::treemap);
  ASSERT_TRUE(model->iciclePipeline.task());
  EXPECT_FALSE(model->iciclePipeline.task()->isCancelled());
  runJob();
  EXPECT_EQ((*model->icicleRender)->key.colorMode, ColorMode::light);
  runJob();
  EXPECT_EQ((*model->icicleRender)->key.colorMode, ColorMode::dark);
  EXPECT_EQ(*model->pacing().lastVisualizationRedrawKind, VisualizationKind::treemap);
}

// Growth colouring: a root whose identity the test fixes, starting scans filed in a temporary
// store, starting-scan loads on their own threads (the test waits for them on its queue).
class GrowthColouringTest : public ::testing::Test {
 protected:
  GrowthColouringTest() {
    // Makes the model and the requests, so it comes before the lines that use them. The scan is
    // marked complete before the tree arrives, because only a complete scan is compared.
    openViewer(std::string(kRoot));
    model->scanState = ViewerScanState::complete;
    model->adoptSnapshot(ViewerLayoutRequestsTestTree(), 1);
  }

  // A viewer of `root`, whose identity is fixed, in place of the one before.
  void openViewer(const std::string& root) {
    // Starting scans are filed under this identity's location key. The reader below gives the
    // model the same identity, so both sides look in the same place.
    identity = BaselineStore::RootIdentity{root, "uuid-1", "/"};
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = root;
    arguments.viewerFilesystemReader = std::make_shared<ViewerFilesystemReader>(
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), clock),
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), clock),
        [](const ViewerFilesystemReader::CapacityRequest&, const ScanIOControl&) { return StorageCapacityObservation{}; },
        [identity = identity](const std::string&, const ScanIOControl&) { return std::optional(identity); });
    model = ViewerViewModel::make({.mainQueue = queue, .clock = clock, .settings = settings,
                                   .notifications = notifications,
                                   .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); },
                                   .backgroundWork = &treeWalks,
                                   .recordDiagnostic = [this](DiagnosticsEvent event,
                                                              const DiagnosticsError&) { diagnostics.push_back(event); },
                                   .baselineStore = folder.store},
                                  std::move(arguments));
    requests = &Requests::attach(*model,
                                 {.mainQueue = queue, .workers = workers, .disposal = disposal, .clock = clock,
                                  .settings = settings,
                                  .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); }},
                                 std::make_shared<const CountingEngine>(engine));
  }
  // Starting scans load on threads that answer on `queue`. This body runs before the members are
  // destroyed, so those answers still find a live queue.
  ~GrowthColouringTest() override { settleBackgroundWork(queue); }

  // The starting scan: "/r" held only "top", of 4 bytes (10 now; "sub" is new).
  void fileStartingScan() {
    IndexNode then(kRoot, 0, Timestamp{}, NodeKind::directory, std::nullopt);
    then.addChild(IndexNode("top", 4, Timestamp{}, NodeKind::file, std::nullopt));
    // Encoded and written under the same location key and start time. With another key the viewer
    // would end up without a starting scan.
    const auto bytes = BaselineCodec::encode(then, identity.locationKey(), kStarted, "1",
                                             FilesystemMetadataSnapshot::empty());
    ASSERT_TRUE(folder.store.write(*bytes, identity.locationKey(), kStarted));
  }

  void growthTreemap() {
    // Same size, colours and priority on each call, so a repeated call with nothing else changed
    // asks for the picture already made.
    requests->requestTreemapLayout(coloring(ColorTheme::casino, SemanticColorMode::growthDelta),
                                   TreemapRequestPriority::interactive, 400, 300, 2);
  }

  // Runs the layout, then waits for the starting scan to load.
  void layOutAndLoad() {
    workers.runNext();
    queue.drain();
    // Loading ends in one of two ways: the state moves on, as it does when no starting scan is
    // found, or a comparison job appears among the workers. That job is left waiting for the test
    // to run.
    ASSERT_TRUE(queue.drainUntil(
        [&] {
          return !std::holds_alternative<DeltaTreemapState::LoadingBaseline>(
                     model->deltaTreemap().deltaTreemapState().value) ||
                 !workers.jobs.empty();
        },
        std::chrono::seconds(20)));
  }

  template <class State>
  bool shows() const {
    return std::holds_alternative<State>(model->deltaTreemap().deltaTreemapState().value);
  }

  static constexpr Timestamp kStarted{std::chrono::seconds(1'600'000'000)};
  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("growth-colouring-test", {});
  testing::BaselineStoreFolder folder;
  BaselineStore::RootIdentity identity;
  std::vector<DiagnosticsEvent> diagnostics;
  HeldWorkers workers;
  MainQueue disposal;
  MainQueue treeWalks;  // the model's walks over a tree, and the Growth tab's comparison
  CountingEngine engine;
  std::shared_ptr<ViewerViewModel> model;
  Requests* requests = nullptr;
};

TEST_F(GrowthColouringTest, OnlyACompleteScanInGrowthModeIsCompared) {
  // File kind colours need no starting scan, so the growth state stays idle even though the scan
  // is complete.
  requests->requestTreemapLayout(coloring(ColorTheme::casino), TreemapRequestPriority::interactive, 400, 300, 2);
  workers.runNext();
  queue.drain();
  EXPECT_TRUE(shows<DeltaTreemapState::Idle>());
  // An aborted scan may lack files, and comparing it would report them as changes. The treemap is
  // still laid out, but the state waits and no task starts.
  model->scanState = ViewerScanState::aborted;
  growthTreemap();
  workers.runNext();
  queue.drain();
  EXPECT_TRUE(shows<DeltaTreemapState::WaitingForScan>());
  EXPECT_FALSE(model->deltaTreemap().hasDeltaTreemapTask());
}

TEST_F(GrowthColouringTest, ColoursTheTilesByChangeAndReusesTheColouredRender) {
  fileStartingScan();
  growthTreemap();
  layOutAndLoad();
  ASSERT_EQ(workers.jobs.size(), 1u) << "the comparison runs on a compute thread";
  // This job is the comparison, not a layout: the plain treemap was already published in
  // layOutAndLoad().
  workers.runNext();
  queue.drain();
  const DeltaTreemapState::Ready* ready =
      std::get_if<DeltaTreemapState::Ready>(&model->deltaTreemap().deltaTreemapState().value);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->baselineDate, kStarted);
  // The revision goes into the bookkeeping and into the coloured render's key. The repeated
  // request below builds its key from the bookkeeping and so matches the kept render.
  EXPECT_EQ(model->requestBookkeeping.lastDeltaTreemapBaselineRevisionID, ready->revisionID);
  EXPECT_EQ(model->requestBookkeeping.completedDeltaTreemapAnalysisCount, 1);
  const auto coloured = Requests::treemapRenderOf(*model->treemapRender);
  EXPECT_EQ(coloured->key.semanticBaselineRevisionID, ready->revisionID);
  EXPECT_EQ(coloured->facts.at("/r/top").change, DeltaTreemapChange::known(GrowthNode::Status::grown));
  EXPECT_EQ(coloured->facts.at("/r/sub").change, DeltaTreemapChange::known(GrowthNode::Status::added));

  // The same picture asked again: the kept coloured render is shown without a comparison.
  growthTreemap();
  // No worker job is run while waiting, so becoming ready again can only come from the render that
  // was kept. The colouring count therefore stays at 1.
  ASSERT_TRUE(queue.drainUntil([&] { return shows<DeltaTreemapState::Ready>(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(workers.jobs.empty());
  EXPECT_EQ(engine.counts->colourings, 1);
  EXPECT_EQ(model->requestBookkeeping.completedDeltaTreemapAnalysisCount, 1);

  // A new starting scan: the coloured renders are dropped and the card waits for the next picture.
  growthTreemap();
  model->growthBaseline().saveStartingScan();
  // Writing finishes away from this thread, so the test waits for its count. The new starting scan
  // makes colours computed against the old one stale.
  ASSERT_TRUE(queue.drainUntil([&] { return model->growthBaseline().completedBaselineWriteCount() == 1; }, std::chrono::seconds(20)));
  EXPECT_TRUE(shows<DeltaTreemapState::Idle>());
  EXPECT_FALSE(model->deltaTreemap().deltaTreemapRequestID());
  EXPECT_FALSE(model->treemapRender->has_value());
}

TEST_F(GrowthColouringTest, WithoutAStartingScanTheCardAsksForOne) {
  // Nothing was filed beforehand, so the load finds no starting scan. It ends in NoBaseline and
  // queues no comparison.
  growthTreemap();
  layOutAndLoad();
  EXPECT_TRUE(shows<DeltaTreemapState::NoBaseline>());
  EXPECT_FALSE(model->requestBookkeeping.lastDeltaTreemapBaselineRevisionID);
  EXPECT_TRUE(workers.jobs.empty());
}

TEST_F(GrowthColouringTest, ExactlyTheTileLimitIsComparedOneMoreIsNot) {
  fileStartingScan();
  // The first number is the tile limit. The root has two tiles, "/r/sub" and "/r/top", so a limit
  // of 2 is just met and a comparison request is open.
  model->deltaTreemap().setDeltaTreemapConfigurationForTesting(
      DeltaTreemapVisibleAnalysisConfiguration{2, 250'000, 256});
  growthTreemap();
  workers.runNext();
  queue.drain();
  EXPECT_TRUE(model->deltaTreemap().deltaTreemapRequestID()) << "two tiles, two allowed";

  model->deltaTreemap().setDeltaTreemapConfigurationForTesting(
      DeltaTreemapVisibleAnalysisConfiguration{1, 250'000, 256});
  growthTreemap();  // the same picture: compared again with the render shown
  queue.drain();
  // The state carries the limit, 1, and not the number of tiles, 2. The request opened under the
  // earlier limit is gone as well.
  EXPECT_EQ(model->deltaTreemap().deltaTreemapState(), (DeltaTreemapState{DeltaTreemapState::OverVisibleLimit{1}}));
  EXPECT_FALSE(model->deltaTreemap().deltaTreemapRequestID());
}

TEST_F(GrowthColouringTest, ANewerTreeDropsTheResultAndAMissingFolderWaits) {
  fileStartingScan();
  growthTreemap();
  layOutAndLoad();
  ASSERT_EQ(workers.jobs.size(), 1u);
  const auto plain = Requests::treemapRenderOf(*model->treemapRender);
  // The comparison against version 1 is still held while version 2 arrives. When it runs, its
  // result belongs to a tree no longer shown, so it is dropped and the analysis count stays at 0.
  model->adoptSnapshot(ViewerLayoutRequestsTestTree(), 2);  // also asks for the newer tree's picture
  workers.runNext();
  queue.drain();
  EXPECT_FALSE(shows<DeltaTreemapState::Ready>());
  EXPECT_EQ(model->requestBookkeeping.completedDeltaTreemapAnalysisCount, 0);

  model->navigation().zoom("/r/gone");
  growthTreemap();
  // Pictures for the newer tree and for the missing folder may both be pending, and one job can
  // start the next, so the loop runs until nothing waits.
  while (!workers.jobs.empty()) {
    workers.runNext();
    queue.drain();
  }
  // The treemap falls back to the root for a missing folder, but the comparison does not: it has
  // no such folder to compare and shows its waiting text.
  EXPECT_EQ(model->deltaTreemap().deltaTreemapState(),
            (DeltaTreemapState{DeltaTreemapState::Failed{std::string(ViewerDeltaTreemap::growthColoringWaitingText)}}));
}

TEST_F(GrowthColouringTest, AGrownAndAShrunkFolderOnDiskAreListedAndColoured) {
  testing::TemporaryDirectory disk;
  disk.writeFile("kept", std::string(1000, 'k'));
  disk.writeFile("old", std::string(200'000, 'o'));
  // The constructor's viewer may still have work that answers on the queue. It is settled before
  // openViewer() replaces that model.
  settleBackgroundWork(queue);
  openViewer(disk.path());
  // Walks the real directory at each call, so the tree of version 2 sees the files removed and
  // added after version 1.
  const auto scanned = [&] {
    struct stat rootStat {};
    EXPECT_EQ(lstat(disk.path().c_str(), &rootStat), 0);
    return bench::scannedTree(disk.path(), rootStat);
  };
  model->scanState = ViewerScanState::complete;
  model->adoptSnapshot(scanned(), 1);
  // Saved while "old" is still on disk. This first tree is what the second one is compared with,
  // so the write must finish before the files change.
  model->growthBaseline().saveStartingScan();
  ASSERT_TRUE(queue.drainUntil([&] { return model->growthBaseline().completedBaselineWriteCount() == 1; }, std::chrono::seconds(20)));

  std::filesystem::remove(disk / "old");
  disk.writeFile("new", std::string(5'000'000, 'n'));
  // Announces another scan, which drops the renders of the first. The state is then set to
  // complete, since a comparison needs a complete scan.
  model->scanStateDidChange();
  model->scanState = ViewerScanState::complete;
  model->adoptSnapshot(scanned(), 2);
  model->growthComparison().requestGrowthAggregation(disk.path());
  ASSERT_TRUE(queue.drainUntil(
      [&] {
        treeWalks.drain();  // the comparison runs there
        return model->growthComparison().growthTab->has_value();
      },
      std::chrono::seconds(20)));
  const GrowthTabModel& tab = **model->growthComparison().growthTab;
  // "kept" has 1000 bytes both times and appears in neither list. "new" went from nothing to
  // 5,000,000 bytes and counts as a grower, while "old" lost its 200,000 and counts as a shrinker.
  ASSERT_EQ(tab.growers.size(), 1u);
  EXPECT_EQ(tab.growers[0].path, disk / "new");
  ASSERT_EQ(tab.shrinkers.size(), 1u);
  EXPECT_EQ(tab.shrinkers[0].path, disk / "old");

  growthTreemap();
  layOutAndLoad();
  ASSERT_EQ(workers.jobs.size(), 1u);
  workers.runNext();
  queue.drain();
  ASSERT_TRUE(shows<DeltaTreemapState::Ready>());
  // "new" lies directly in the zoomed root, so it has a tile of its own to colour. "old" is no
  // longer in the tree and has none.
  EXPECT_EQ(Requests::treemapRenderOf(*model->treemapRender)->facts.at(disk / "new").change,
            DeltaTreemapChange::known(GrowthNode::Status::added));
}

TEST(VisualizationJobExecutorTest, AFreeWorkerTakesUserInitiatedJobsAheadOfUtilityOnes) {
  HeldWorkers workers;
  VisualizationJobExecutor jobs(workers);
  std::vector<std::string> ran;
  jobs.post(VisualizationJobPriority::utility, [&] { ran.push_back("warm-up"); });
  jobs.post(VisualizationJobPriority::userInitiated, [&] { ran.push_back("click"); });
  jobs.post(VisualizationJobPriority::utility, [&] { ran.push_back("refresh"); });
  // All three jobs are posted before a worker runs, so the choice falls when a worker is free. The
  // click goes first although it was posted second, and the two utility jobs keep their order.
  while (!workers.jobs.empty()) {
    workers.runNext();
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"click", "warm-up", "refresh"}));
}

}  // namespace
}  // namespace quorrel
