/*
 * Exercises a viewer model built by the shared harness: what its stored results are estimated to
 * retain, and how its command-line control reports and awaits them. The small builders make
 * renders and keys that differ in a few chosen fields; tests then publish, cache or drop results
 * through the model and read the diagnostics back. The wait tests use CLIWaitFixture, which shows
 * a tree at version 5 and collects the answers. They put work into a pipeline first, since a wait
 * with nothing published and nothing running is refused at once. Deadlines are reached by
 * advancing the harness, not by sleeping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "Quorrel/viewer/model/InvestigationContextPaths.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::ViewerModelHarness;
using PublicationState = QuorrelCLIViewerPublicationState;
using CLIOutcome = ViewerViewModel::CLIPublicationOutcome;
using RetainedKind = ViewerRetainedComponentKind;

// The identity is what lets two estimates be recognised as one allocation. Owning it here also
// keeps its address from being reused while the estimate lives, so two separate allocations cannot
// be mistaken for one.
ViewerRetainedAllocationEstimate resultsLeavesEstimate(std::shared_ptr<const void> identity, std::uint64_t bytes) {
  ViewerRetainedAllocationEstimate estimate;
  estimate.identity = std::move(identity);
  estimate.component = RetainedKind::treemapLeaves;
  estimate.elementCount = 1;
  estimate.estimatedRetainedBytes = bytes;
  return estimate;
}

// A treemap render of `zoomedPath` at `version`, whose leaves are the allocation `leaves`.
ViewerTreemapRender resultsTreemap(std::uint64_t version, std::string zoomedPath = "/volume/root",
                                   std::shared_ptr<const void> leaves = std::make_shared<int>(0),
                                   SemanticColorMode mode = SemanticColorMode::fileKind,
                                   std::optional<std::string> revision = std::nullopt) {
  // The default for `leaves` is evaluated at each call, so renders made without it have separate
  // identities and are counted separately; a test that wants sharing passes one pointer. Some
  // tests call this just for its `key`.
  ViewerTreemapRender render;
  render.key.rootPath = std::string(ViewerModelHarness::root);
  render.key.zoomedPath = std::move(zoomedPath);
  render.key.indexVersion = version;
  render.key.pixelWidth = 100;
  render.key.semanticColorMode = mode;
  render.key.semanticBaselineRevisionID = std::move(revision);
  render.retainedAllocations = {resultsLeavesEstimate(std::move(leaves), 1000)};
  return render;
}

// The root serves as both root and zoomed path, so keys made here differ only by version and
// count. Counts 10 and 20 at one version are therefore two different keys, which the test with a
// newer leaderboard request relies on.
LeaderboardAggregationKey resultsLeaderboardKey(std::uint64_t version, std::int64_t count = 10) {
  return {std::string(ViewerModelHarness::root), std::string(ViewerModelHarness::root), version, count};
}

TEST(ViewerResultsTest, EstimatesWhatTheResultsAndTheRenderCacheRetain) {
  ViewerModelHarness harness;
  auto model = harness.make(false);
  const IndexNode subtree = ViewerModelHarness::tree(1);
  // The revision is compared with this starting value, so the test does not depend on how many
  // updates building the model has caused.
  const std::uint64_t before = model->retainedVisualizationDiagnostics.payloadRevision;
  model->updateRetainedVisualizationDiagnostics();
  EXPECT_EQ(model->retainedVisualizationDiagnostics.payloadRevision, before + 1) << "also when nothing changed";
  EXPECT_EQ(model->retainedVisualizationDiagnostics.component(RetainedKind::treemapCacheMetadata), nullptr);

  // On screen and cached: one allocation, counted once.
  const auto shared = std::make_shared<int>(0);
  // The render goes on screen first and a copy of it into the cache. Both carry `shared`, so the
  // leaves have two holders but one identity.
  model->setTreemapRender(resultsTreemap(1, "/volume/root/ab", shared, SemanticColorMode::growthDelta, "rev1"));
  std::ignore = model->storeTreemapRender(subtree, *model->treemapRender.get());
  // These are references into the model's live diagnostics, not copies. The next store may rebuild
  // the component list, so everything about this state is checked before that.
  const ViewerVisualizationRetainedDataDiagnostics& diagnostics = model->retainedVisualizationDiagnostics;
  ASSERT_NE(diagnostics.component(RetainedKind::treemapCacheMetadata), nullptr);
  const ViewerRetainedComponent& metadata = *diagnostics.component(RetainedKind::treemapCacheMetadata);
  EXPECT_EQ(metadata.allocationCount, 2u);
  EXPECT_EQ(metadata.elementCount, 2u);
  // "/volume/root/ab" has 15 bytes and "rev1" has 4, and both are charged twice: 808 + 2 * 19 =
  // 846. The single cached render also counts as two allocations and two elements.
  EXPECT_EQ(metadata.estimatedRetainedBytes, 808u + 2 * (std::string("/volume/root/ab").size() + 4));
  EXPECT_EQ(metadata.evidence.names(), (std::vector<std::string_view>{"value_stride", "logical_utf8"}));
  EXPECT_EQ(diagnostics.component(RetainedKind::treemapLeaves)->allocationCount, 1u);
  EXPECT_EQ(diagnostics.estimatedRetainedBytes, 1000u + metadata.estimatedRetainedBytes);

  // The baseline changed: only renders coloured against a revision go, the one on screen with them.
  std::ignore = model->storeTreemapRender(subtree, resultsTreemap(1, "/volume/root", std::make_shared<int>(0),
                                                    SemanticColorMode::growthDelta));
  std::ignore = model->storeTreemapRender(subtree, resultsTreemap(1));
  model->growthBaselineDidChange();
  // Three renders were cached. The one keyed with "rev1" goes; the growthDelta render without a
  // revision and the fileKind one stay. At two elements per entry, the metadata then holds four.
  EXPECT_EQ(model->treemapRenderCache().entries().size(), 2u);
  EXPECT_FALSE(model->treemapRender->has_value());
  EXPECT_EQ(model->retainedVisualizationDiagnostics.component(RetainedKind::treemapCacheMetadata)->elementCount, 4u);

  // The entry was stored at version 1 and is asked for at version 7 with the same subtree, and
  // still hits. The returned key has to say 7, because a render keyed with an older version does
  // not count as published for the current tree.
  ASSERT_TRUE(model->cachedTreemapRender(subtree, resultsTreemap(7).key).has_value());
  EXPECT_EQ(model->cachedTreemapRender(subtree, resultsTreemap(7).key)->key.indexVersion, 7u)
      << "a hit answers under the request's key";
  model->stop();
  EXPECT_TRUE(model->treemapRenderCache().entries().empty());
  EXPECT_TRUE(model->retainedVisualizationDiagnostics.components.empty());

  // Setting the tab refreshes the estimate without an explicit update call, even on a stopped
  // model.
  model->growthComparison().setGrowthTab(GrowthTabModel{{}, 0, {{"a/b", "b", 1, 2, GrowthNode::Status::grown}}, {}});
  EXPECT_EQ(model->retainedVisualizationDiagnostics.component(RetainedKind::growthRows)->elementCount, 1u);
}

TEST(ViewerResultsTest, AnAbsentLeaderboardClearsItsKeyAndAnEmptyOneKeepsIt) {
  ViewerModelHarness harness;
  auto model = harness.make(false);
  // 15 bytes of strings, all of them (and more, as claimed) shared with the index.
  model->publishLeaderboard(resultsLeaderboardKey(3), {{1, "/volume/root/f", "f", 10, Timestamp{}, "", 20}});
  const ViewerRetainedComponent& rows =
      *model->retainedVisualizationDiagnostics.component(RetainedKind::leaderboardRows);
  EXPECT_EQ(rows.elementCount, 1u);
  EXPECT_EQ(rows.sharedCoreStringUTF8Bytes, 15u);
  // The charge is the row's size plus its strings minus the shared bytes. The 20 claimed bytes are
  // cut to the 15 that exist, so the strings add 15 - 15 = 0; subtracting all 20 would put the
  // charge below the row's own size.
  EXPECT_EQ(rows.estimatedRetainedBytes, sizeof(LeaderboardRowModel)) << "shared strings are the index's to count";
  // An empty list is a valid result for its key, so the key survives; nullopt means there is no
  // result, so the key goes with it. `rows` refers into the estimate and is not read after this
  // point.
  model->setLeaderboardRows(std::vector<LeaderboardRowModel>{});
  EXPECT_EQ(model->leaderboardPublishedKey(), resultsLeaderboardKey(3));
  model->setLeaderboardRows(std::nullopt);
  EXPECT_EQ(model->leaderboardPublishedKey(), std::nullopt);
  EXPECT_EQ(model->retainedVisualizationDiagnostics.component(RetainedKind::leaderboardRows), nullptr);
}

TEST(ViewerResultsTest, ReportsItsRetainedMemoryAndActivityToTheCommandLine) {
  ViewerModelHarness harness;
  auto model = harness.make(false);
  std::ignore = model->storeTreemapRender(ViewerModelHarness::tree(1), resultsTreemap(1));
  model->publishLeaderboard(resultsLeaderboardKey(1), {});
  const TreemapLayoutKey running = resultsTreemap(2).key;
  model->treemapPipeline.submit(running, PendingLayoutRequest{running, {100, 100}, 1, TreemapRequestPriority::background},
                                true);

  // The model holds a cached render and a published leaderboard but has adopted no tree, so the
  // state is unavailable and neither a kind nor a version is named. The call has to come while the
  // layout is still in the pipeline for the activity checks below.
  const QuorrelCLIVisualizationDiagnostics diagnostics =
      model->cliControl().diagnostics(Timestamp(std::chrono::seconds(1'700'000'000)), std::nullopt, std::nullopt);
  EXPECT_EQ(diagnostics.publicationState, PublicationState::unavailable) << "no tree yet";
  EXPECT_EQ(diagnostics.publishedKind, std::nullopt);
  EXPECT_EQ(diagnostics.publishedVersion, std::nullopt);
  EXPECT_EQ(diagnostics.selectedKind, "treemap");
  EXPECT_EQ(diagnostics.measurementQuiescent, false) << "a layout is running";
  ASSERT_TRUE(diagnostics.presentation.has_value());
  const QuorrelCLIViewerPresentationDiagnostics& presentation = *diagnostics.presentation;
  EXPECT_EQ(presentation.capturedAtUnixSeconds, 1'700'000'000);
  EXPECT_EQ(presentation.payloadRevision, model->retainedVisualizationDiagnostics.payloadRevision);
  std::vector<std::string> kinds;
  for (const QuorrelCLIViewerPresentationComponent& component : presentation.components) {
    kinds.push_back(component.kind);
  }
  // A published leaderboard counts as held even when its list is empty, so `leaderboard_rows` is
  // listed here although no row was given.
  EXPECT_EQ(kinds, (std::vector<std::string>{"treemap_leaves", "treemap_cache_metadata", "leaderboard_rows"}));
  EXPECT_EQ(presentation.unestimated.size(), 7u);
  EXPECT_TRUE(presentation.pipeline.treemap);
  // The record reads the pipeline activity at the time of the call, whereas the stored estimate
  // dates from before the layout was submitted. Submitting does not refresh it, so the two may
  // differ.
  EXPECT_FALSE(model->retainedVisualizationDiagnostics.pipelineActivity.treemap) << "the stored estimate stays";

  model->treemapPipeline.cancel();
  // Without the override this model would report unavailable again, since it still has no tree.
  // Cancelling the layout is what makes the measurement quiescent.
  const QuorrelCLIVisualizationDiagnostics quiet = model->cliControl().diagnostics(
      Timestamp{}, PublicationState::timedOut, std::string(ViewerCLIControl::publicationTimedOutText));
  EXPECT_EQ(quiet.measurementQuiescent, true);
  EXPECT_EQ(quiet.publicationState, PublicationState::timedOut) << "the override wins";
  EXPECT_EQ(quiet.publicationMessage, ViewerCLIControl::publicationTimedOutText);
}

TEST(ViewerResultsTest, MarksEveryFolderBetweenAMatchAndTheRoot) {
  using Paths = InvestigationPathSet;
  // r holding a/b/c and a/b.txt; the root's own name is never part of a path.
  const auto makeTree = [] {
    auto node = [](std::string name, NodeKind kind) { return IndexNode(name, 1, Timestamp{}, kind, std::nullopt); };
    // The tree is built from the bottom up because each folder is moved into its parent: a child
    // added to `b` after the move would not reach the tree.
    IndexNode b = node("b", NodeKind::directory);
    b.addChild(node("c", NodeKind::file));
    IndexNode a = node("a", NodeKind::directory);
    a.addChild(std::move(b));
    a.addChild(node("b.txt", NodeKind::file));
    IndexNode root = node("r", NodeKind::directory);
    root.addChild(std::move(a));
    return root;
  };
  const IndexNode tree = makeTree();
  const IndexNode twin = makeTree();  // the same paths in storages of its own
  // Each name becomes its own equality filter and the filters are joined by `any`, so a node
  // matches when its name equals one of those listed.
  const auto named = [](std::vector<std::string> names) {
    std::vector<InvestigationFilter> each;
    for (std::string& name : names) {
      each.push_back(InvestigationFilter::matching(
          {InvestigationPredicate::Text{InvestigationTextField::name, InvestigationTextMatch::equals, name, true}}));
    }
    InvestigationQuery query;
    query.include = InvestigationFilter::any(std::move(each));
    return query;
  };
  struct Case {
    std::string name;
    std::string rootPath;
    InvestigationQuery query;
    Paths matched;
    Paths context;
  };
  // The context holds each match and its ancestors up to the root: "c" gives /r/a/b/c, /r/a/b,
  // /r/a and /r. When "a" matches as well, the shared ancestors still appear once. With the root
  // path "/", the child is "/a" and not "//a", although the root node is named "r". Without a
  // match the context is empty and even the root is left out.
  const std::vector<Case> cases = {
      {"one file", "/r", named({"b.txt"}), {"/r/a/b.txt"}, {"/r/a/b.txt", "/r/a", "/r"}},
      {"the root itself", "/r", named({"r"}), {"/r"}, {"/r"}},
      {"a match below another", "/r", named({"c", "a"}), {"/r/a/b/c", "/r/a"}, {"/r/a/b/c", "/r/a/b", "/r/a", "/r"}},
      {"under the file system's root", "/", named({"b.txt"}), {"/a/b.txt"}, {"/a/b.txt", "/a", "/"}},
      {"nothing", "/r", named({"z"}), {}, {}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    auto marked = InvestigationQueryEvaluator::evaluateMarked(testCase.query, tree, testCase.rootPath, Timestamp{}, 1,
                                                              [] { return false; });
    ASSERT_TRUE(marked.has_value());
    const InvestigationContextPaths paths = InvestigationContextPaths::of(marked->nodes, tree, testCase.rootPath);
    EXPECT_EQ(paths.matched, testCase.matched);
    EXPECT_EQ(paths.context, testCase.context);
    auto twinMarked = InvestigationQueryEvaluator::evaluateMarked(testCase.query, twin, testCase.rootPath,
                                                                  Timestamp{}, 1, [] { return false; });
    ASSERT_TRUE(twinMarked.has_value());
    // The twin has equal paths at different addresses, so this would fail if the sets compared
    // node pointers.
    EXPECT_EQ(InvestigationContextPaths::of(twinMarked->nodes, twin, testCase.rootPath).context, paths.context)
        << "sets over two trees compare by their paths";
    // "/r/a" may be in the set, but "/r/a/" must not be found: a lookup that ignored trailing
    // slashes would accept it.
    EXPECT_FALSE(paths.context.contains(testCase.rootPath + "/a/")) << "a path names a node exactly";
  }
}

// The interval is nine times the measured seconds, held between the minimum and 24 hours, so a
// step takes about a tenth of the time. 0.5 s gives 4.5 s; 0.01 s gives 0.09 s and is raised to
// the minimum of 1 s. Negative and NaN measurements fall back to the minimum, and a zero minimum
// still yields 1 ms. The huge value has to be capped before it becomes an integer duration, where
// it would not fit.
TEST(ViewerResultsTest, SpacesWarmUpStepsByNineTimesTheLastOne) {
  const struct {
    ViewerViewModel::Duration minimum;
    double measured;
    ViewerViewModel::Duration interval;
  } cases[] = {
      {250ms, 0.5, 4500ms},       {1s, -1, 1s},         {1s, 0.01, 1s},
      {0ms, 0.0001, 1ms},         {1s, std::nan(""), 1s}, {0ms, 1e300, std::chrono::hours(24)},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.measured);
    EXPECT_EQ(ViewerViewModel::visualizationRefreshInterval(testCase.minimum, testCase.measured), testCase.interval);
  }
}

// A model showing a tree at index version 5, with the answers of its command-line waits.
struct CLIWaitFixture {
  // The harness is declared first because the model is built from it; members are destroyed in
  // reverse, so it also outlives the model.
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
  std::vector<CLIOutcome> outcomes;

  // Version 5 is what a result must carry to count as current: a render keyed with 4 settles
  // nothing.
  CLIWaitFixture() { model->adoptSnapshot(ViewerModelHarness::tree(2), 5); }

  void wait(VisualizationKind kind, ViewerViewModel::Duration timeout = 30s) {
    // The callback keeps a raw pointer to the fixture, so the fixture must not be moved or
    // destroyed while a wait can still be answered.
    model->cliControl().waitForVisualizationPublication(kind, timeout, [this](CLIOutcome outcome) { outcomes.push_back(outcome); });
  }
  // Gives a treemap wait something to await. The tests supply the finished render themselves
  // through `setTreemapRender`.
  void startTreemapLayout(std::uint64_t version) {
    const TreemapLayoutKey key = resultsTreemap(version).key;
    model->treemapPipeline.submit(key, PendingLayoutRequest{key, {100, 100}, 1, TreemapRequestPriority::interactive},
                                  true);
  }
};

const CLIOutcome settledOutcome{PublicationState::settled, std::nullopt};
const CLIOutcome timedOutOutcome{PublicationState::timedOut, std::string(ViewerCLIControl::publicationTimedOutText)};

TEST(ViewerCLIControlTest, AnswersAtOnceWhenThereIsNothingToAwait) {
  struct Case {
    std::string name;
    VisualizationKind kind;
    bool snapshot;
    bool published;
    bool layoutRunning;
    CLIOutcome outcome;
  };
  // The cases show which condition wins. A current render settles the wait with no pipeline
  // running, and a missing tree is reported even though a layout runs. Columns have a message of
  // their own. Sunburst has neither a result nor a running task, so a wait could only time out and
  // is refused instead.
  const std::vector<Case> cases = {
      {"already published", VisualizationKind::treemap, true, true, false, settledOutcome},
      {"no tree yet", VisualizationKind::treemap, false, false, true,
       {PublicationState::unavailable, std::string(ViewerCLIControl::noSnapshotText)}},
      {"columns", VisualizationKind::columns, true, false, false,
       {PublicationState::unsupported, std::string(ViewerCLIControl::columnsUnsupportedText)}},
      {"nothing running", VisualizationKind::sunburst, true, false, false,
       {PublicationState::unsupported, std::string(ViewerCLIControl::noPublicationTaskText)}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    CLIWaitFixture fixture;
    // The fixture always adopts a tree, so the case without one is made by stopping the model.
    // This comes before the layout is submitted, so that stopping cannot take the layout away with
    // it.
    if (!testCase.snapshot) {
      fixture.model->stop();
    }
    if (testCase.published) {
      fixture.model->setTreemapRender(resultsTreemap(5));
    }
    if (testCase.layoutRunning) {
      fixture.startTreemapLayout(5);
    }
    fixture.wait(testCase.kind);
    // The answer is there as soon as `wait` returns: the clock is not advanced and no waiter is
    // left behind. The switch of visualization happens for refused requests too.
    EXPECT_EQ(fixture.outcomes, std::vector<CLIOutcome>{testCase.outcome});
    EXPECT_EQ(*fixture.model->navigation().activeVisualization, testCase.kind) << "switched to first";
    EXPECT_EQ(fixture.model->cliControl().waiterCount(), 0u);
  }
}

TEST(ViewerCLIControlTest, RacesThePublicationAgainstTheDeadline) {
  {
    SCOPED_TRACE("no publication within 0.1 s");
    CLIWaitFixture fixture;
    fixture.startTreemapLayout(5);
    fixture.wait(VisualizationKind::treemap, 100ms);
    // 99 ms and then 1 ms pin the deadline to exactly 100 ms: no answer before it, one answer on
    // it.
    fixture.harness.advance(99ms);
    EXPECT_TRUE(fixture.outcomes.empty());
    fixture.harness.advance(1ms);
    EXPECT_EQ(fixture.outcomes, std::vector<CLIOutcome>{timedOutOutcome});
    EXPECT_EQ(fixture.model->cliControl().waiterCount(), 0u);
  }
  {
    SCOPED_TRACE("a time-out below a millisecond");
    CLIWaitFixture fixture;
    fixture.startTreemapLayout(5);
    fixture.wait(VisualizationKind::treemap, 0ms);
    // Advancing by zero is enough to reach a zero time-out; the wait still ends as timed out and
    // does not hang.
    fixture.harness.advance(0ms);
    EXPECT_EQ(fixture.outcomes, std::vector<CLIOutcome>{timedOutOutcome});
  }
  {
    SCOPED_TRACE("one publication wakes two waiters, an older one none");
    CLIWaitFixture fixture;
    fixture.startTreemapLayout(5);
    fixture.wait(VisualizationKind::treemap);
    fixture.wait(VisualizationKind::treemap);
    // The tree is at version 5, so a render keyed with 4 is out of date and both waits go on.
    fixture.model->setTreemapRender(resultsTreemap(4));
    EXPECT_TRUE(fixture.outcomes.empty());
    fixture.model->setTreemapRender(resultsTreemap(5));
    EXPECT_EQ(fixture.outcomes, (std::vector<CLIOutcome>{settledOutcome, settledOutcome}));
    // 30 s is the fixture's default time-out. If the deadlines still answered, there would now be
    // four outcomes.
    fixture.harness.advance(30s);
    EXPECT_EQ(fixture.outcomes.size(), 2u) << "the deadline of a woken wait does nothing";
  }
  {
    SCOPED_TRACE("stop ends every wait");
    CLIWaitFixture fixture;
    fixture.startTreemapLayout(5);
    fixture.wait(VisualizationKind::treemap);
    fixture.wait(VisualizationKind::treemap);
    // Stopping answers the waits within the call, so a command-line caller is not held until its
    // 30 s are over.
    fixture.model->stop();
    EXPECT_EQ(fixture.outcomes, (std::vector<CLIOutcome>{timedOutOutcome, timedOutOutcome}));
    EXPECT_EQ(fixture.model->cliControl().waiterCount(), 0u);
  }
  {
    SCOPED_TRACE("the model freed during the wait");
    CLIWaitFixture fixture;
    fixture.startTreemapLayout(5);
    fixture.wait(VisualizationKind::treemap);
    // The outcomes belong to the fixture and not to the model, so they can still be filled after
    // this. The answer is expected once the queue is drained, without the test advancing the
    // clock.
    fixture.model.reset();
    fixture.harness.queue.drain();
    EXPECT_EQ(fixture.outcomes, std::vector<CLIOutcome>{timedOutOutcome});
  }
}

TEST(ViewerCLIControlTest, ANewerLeaderboardRequestKeepsAnOlderResultFromCounting) {
  CLIWaitFixture fixture;
  ViewerViewModel& model = *fixture.model;
  const auto submit = [&](LeaderboardAggregationKey key) {
    model.leaderboardPipeline.submit(key, LeaderboardAggregationRequest{key, ViewerModelHarness::tree(0), key.zoomedPath,
                                                                        key.count},
                                     true);
  };
  submit(resultsLeaderboardKey(5));
  model.publishLeaderboard(resultsLeaderboardKey(5), {});
  EXPECT_EQ(model.cliControl().publicationState(VisualizationKind::leaderboard),
            (ViewerCLIControl::PublicationStatus{"leaderboard", 5, PublicationState::settled}));

  // Version and paths are the same as in the published key, but the count is 20 instead of 10. The
  // published result no longer answers the latest request, so the kind is withheld while version 5
  // is still reported.
  submit(resultsLeaderboardKey(5, 20));
  EXPECT_EQ(model.cliControl().publicationState(VisualizationKind::leaderboard),
            (ViewerCLIControl::PublicationStatus{std::nullopt, 5, PublicationState::inFlight}));
  fixture.wait(VisualizationKind::leaderboard);
  // Replacing only the rows keeps the published key with its count of 10, so it cannot satisfy the
  // request for 20.
  model.setLeaderboardRows(std::vector<LeaderboardRowModel>{});
  EXPECT_TRUE(fixture.outcomes.empty()) << "still waiting for the newer request";
  model.publishLeaderboard(resultsLeaderboardKey(5, 20), {});
  EXPECT_EQ(fixture.outcomes, std::vector<CLIOutcome>{settledOutcome});
}

TEST(ViewerCLIControlTest, GrowthIsSettledOnlyWhileNoRequestForTheStartingScanRuns) {
  CLIWaitFixture fixture;
  ViewerViewModel& model = *fixture.model;
  const std::string root(ViewerModelHarness::root);
  const GrowthAggregationKey key{root, root, 5, {}};
  model.growthComparison().publishForTesting(key, GrowthTabModel{});
  EXPECT_EQ(model.cliControl().publicationState(VisualizationKind::growth),
            (ViewerCLIControl::PublicationStatus{"growth", 5, PublicationState::settled}));

  // Loading the baseline counts as growth work in flight. A tab for version 5 is still published,
  // but its kind is withheld until loading ends.
  model.growthComparison().setLoadingGrowthBaselineForTesting(true);
  EXPECT_EQ(model.cliControl().publicationState(VisualizationKind::growth),
            (ViewerCLIControl::PublicationStatus{std::nullopt, 5, PublicationState::inFlight}));
  EXPECT_TRUE(model.cliControl().pipelineActivitySnapshot().pipelineActivity.growth);
  model.growthComparison().setLoadingGrowthBaselineForTesting(false);
  // Clearing the tab also clears the published version. The tree is still there and nothing runs,
  // so the state is `notPublished` rather than unavailable.
  model.growthComparison().setGrowthTab(std::nullopt);
  EXPECT_EQ(model.cliControl().publicationState(VisualizationKind::growth),
            (ViewerCLIControl::PublicationStatus{std::nullopt, std::nullopt, PublicationState::notPublished}));
}

}  // namespace
}  // namespace quorrel
