/*
 * Drives a ViewerViewModel through the harness, which supplies a fake actor, a stored-settings
 * object, a notification centre, a task queue and a hand-moved clock. The usual path is that
 * publish() places a tree with the actor, a presentation snapshot announces its version, and the
 * model either adopts the tree at once or buffers an update until its pacing allows a flush.
 * Settings travel another way: a value is stored, a notification is posted, and the queue is
 * drained before the model is inspected. Time moves when a test advances it, so order and elapsed
 * time are part of what is checked.
 */
#include "Quorrel/viewer/model/ViewerViewModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "tests/Quorrel/search/SearchTestSupport.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::ViewerModelHarness;
using Kind = IndexUpdate::Kind;

ScanPublishCadence cadenceOf(Clock::Duration interval, double fraction) { return {interval, fraction}; }

TEST(ViewerViewModelTest, FollowsTheRefreshRateUnlessGivenAFixedInterval) {
  // In every row the interval times the fraction comes to 20 ms, for example 250 ms × 0.08 or 5 s
  // × 0.004. A slower rate therefore goes with a smaller fraction. An unknown word and a missing
  // setting both give the "standard" pair.
  const struct {
    std::optional<std::string> storedRate;
    Clock::Duration flushInterval;
    double fraction;
  } cases[] = {
      {"fast", 250ms, 0.08},    {"medium", 500ms, 0.04}, {"standard", 1s, 0.02}, {"relaxed", 2s, 0.01},
      {"slow", 5s, 0.004},      {"ludicrous", 1s, 0.02}, {std::nullopt, 1s, 0.02},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.storedRate.value_or("absent"));
    ViewerModelHarness harness;
    if (testCase.storedRate) {
      // Stored before make(), because no notification is posted in this loop: the rate has to be
      // picked up during construction.
      harness.settings->set(settings::uiRefreshRate.key, *testCase.storedRate);
    }
    auto model = harness.make();
    harness.queue.drain();
    EXPECT_TRUE(model->pacing().tracksUIRefreshRatePreference());
    EXPECT_EQ(model->pacing().flushInterval(), testCase.flushInterval);
    EXPECT_EQ(harness.actor->cadences,
              (std::vector<std::optional<ScanPublishCadence>>{cadenceOf(testCase.flushInterval, testCase.fraction)}));
  }

  // The second half covers a model built with its own interval. The preference is both stored and
  // announced, so the model has every occasion to follow it and must still keep 300 ms.
  ViewerModelHarness harness;
  auto model = harness.make(true, 300ms);
  harness.settings->set(settings::uiRefreshRate.key, std::string("slow"));
  harness.notifications.post(std::string(settings_notifications::uiRefreshRateChanged));
  harness.queue.drain();
  EXPECT_FALSE(model->pacing().tracksUIRefreshRatePreference());
  EXPECT_EQ(model->pacing().flushInterval(), 300ms) << "a fixed interval ignores the preference";
  EXPECT_TRUE(harness.actor->cadences.empty()) << "no cadence at construction";
  // A redraw stretches the interval to six times its cost: 0.0625 s × 6 = 375 ms, which is longer
  // than the fixed 300 ms and so becomes the first cadence sent. The fraction is 0.02, not the
  // 0.004 of the stored "slow" rate.
  model->pacing().recordVisualizationRedraw(VisualizationKind::treemap, 0.0625);
  harness.queue.drain();
  EXPECT_EQ(harness.actor->cadences, (std::vector<std::optional<ScanPublishCadence>>{cadenceOf(375ms, 0.02)}));
}

TEST(ViewerViewModelTest, StartsAsItsArgumentsSay) {
  ViewerModelHarness harness;
  // The store is filled before the model exists, so the size check further down covers the initial
  // copy, while the later set({}) covers changes that arrive afterwards.
  harness.filterStore->recentSearches.set({{InvestigationFilter::all({}), InvestigationFilterMode::highlightOnly, Timestamp{}}});
  ViewerViewModel::Arguments arguments;
  arguments.rootPath = "/data";
  arguments.activeVisualization = VisualizationKind::sunburst;
  arguments.isSnapshotTier = true;
  // A directory root makes the accounting scope a subtree, as the capacity check below expects.
  arguments.storageScanRootKind = ScanRootKind::directory;
  arguments.investigationFilterStore = harness.filterStore;
  auto model = ViewerViewModel::make(harness.services(), std::move(arguments));

  EXPECT_EQ(model->capacity().capacityRootPath(), "/data");
  EXPECT_EQ(model->capacity().scanScope(), StorageAccountingScanScope::subtree);
  EXPECT_FALSE(*model->hasEverEnabledWatch);
  EXPECT_EQ(*model->navigation().activeVisualization, VisualizationKind::sunburst);
  EXPECT_EQ(*model->navigation().treemapZoomedPath, "/data");
  EXPECT_EQ(*model->navigation().sidePaneZoomedPath, "/data");
  // The history begins with the starting place already in it, with both zoom paths at the root, so
  // there is an entry to return to after the first navigation.
  EXPECT_EQ(model->navigation().investigationHistory().entries,
            (std::vector<InvestigationLocation>{{VisualizationKind::sunburst, "/data", "/data", std::nullopt}}));
  EXPECT_TRUE(*model->capacity().showOtherUsedSpace);
  EXPECT_FALSE(*model->capacity().showFreeSpace);
  EXPECT_FALSE(*model->viewOptions().showFileKindStats);
  // Neither change-log setting was stored, so these are the defaults, 1 s and 30 entries. Other
  // tests here lean on them.
  EXPECT_EQ(model->changeLog().interval(), 1s);
  EXPECT_EQ(model->changeLog().bufferSize(), 30);
  EXPECT_EQ(model->investigation().recentInvestigationSearches->size(), 1u);

  harness.filterStore->recentSearches.set({});
  EXPECT_TRUE(model->investigation().recentInvestigationSearches->empty()) << "the model mirrors the shared store";
}

TEST(ViewerViewModelTest, ASavedScanModelStartsNothing) {
  ViewerModelHarness harness;
  auto model = harness.make(false);
  // A drain that ran zero tasks and a clock with nothing scheduled together show that construction
  // left no deferred work behind.
  EXPECT_EQ(harness.queue.drain(), 0u);
  EXPECT_EQ(harness.clock.pendingTaskCount(), 0u);
  EXPECT_FALSE(model->pacing().requestedScanPublishCadence());
  EXPECT_FALSE(model->scanCoverageRefreshTask);

  // A tree can still be handed over directly. It is the pull from an actor that has nothing to
  // read from in this mode.
  model->adoptSnapshot(ViewerModelHarness::tree(3), 1);
  EXPECT_EQ(model->snapshotFileCount.get(), 3);
  EXPECT_FALSE(model->adoptPublishedSnapshot(false)) << "no actor, no slot";
}

TEST(ViewerViewModelTest, ObservesTheChangeLogSettingsUnderTheirPlainName) {
  ViewerModelHarness harness;
  auto model = harness.make();
  // Twenty entries fit in the default buffer of 30, so nothing is dropped yet and the later cut to
  // 12 can be put down to the new setting alone.
  model->applyPresentation(ViewerModelHarness::snapshot(1, 1, 1, 0, VolumeScanState::complete, std::nullopt,
                                                        ViewerModelHarness::journal(1, 1, 20, 20)));
  ASSERT_EQ(model->changeLog().changeLog->size(), 20u);

  harness.settings->set(settings::changeLogBufferSize.key, std::int64_t{12});
  harness.settings->set(settings::changeLogInterval.key, 0.5);
  // Both new values are already stored when the prefixed name is posted. Any reaction would read
  // 12, so a size that stays at 30 proves that nobody listened under this name.
  harness.notifications.post("ca.norrick.Quorrel." + std::string(settings_notifications::changeLogSettingsChanged));
  harness.queue.drain();
  EXPECT_EQ(model->changeLog().bufferSize(), 30) << "the prefixed name is not the change log's";

  harness.notifications.post(std::string(settings_notifications::changeLogSettingsChanged));
  harness.queue.drain();
  EXPECT_EQ(model->changeLog().bufferSize(), 12);
  EXPECT_EQ(model->changeLog().interval(), 500ms);
  ASSERT_EQ(model->changeLog().changeLog->size(), 12u) << "trimmed at once";
  // Trimming cuts from the back: of ids 1 to 20 in this single batch, 1 to 12 remain.
  EXPECT_EQ(model->changeLog().changeLog->front().id, 1) << "a batch keeps its own order";
  EXPECT_EQ(model->changeLog().changeLog->back().id, 12);

  // NaN fails every ordered comparison, so a plain range check could let it through to the timer.
  // The result must be the one-second default and not the 500 ms in force before.
  harness.settings->set(settings::changeLogInterval.key, std::numeric_limits<double>::quiet_NaN());
  harness.notifications.post(std::string(settings_notifications::changeLogSettingsChanged));
  harness.queue.drain();
  EXPECT_EQ(model->changeLog().interval(), 1s) << "an interval that is not a number reads as one second";
}

TEST(ViewerViewModelTest, StoppingTwiceLeavesWhatStoppingOnceLeft) {
  ViewerModelHarness harness;
  auto model = harness.make();
  // Three batches arrive without the clock moving. The first is flushed at once, which uses up the
  // interval, so the later two leave one buffered update and one scheduled flush for stop() to
  // clear.
  harness.publish(1, 1, 4);
  model->applyPresentation(ViewerModelHarness::snapshot(1, 1, 1, 1, VolumeScanState::scanning, ViewerModelHarness::filesSeen(4)));
  harness.publish(2, 1, 5);
  model->applyPresentationUpdate(
      ViewerModelHarness::snapshot(2, 2, 1, 2, VolumeScanState::scanning, ViewerModelHarness::filesSeen(5)));
  harness.publish(3, 1, 6);
  model->applyPresentationUpdate(
      ViewerModelHarness::snapshot(3, 3, 1, 3, VolumeScanState::scanning, ViewerModelHarness::filesSeen(6)));
  ASSERT_TRUE(model->pacing().bufferedUpdate());
  ASSERT_TRUE(model->pacing().isFlushPending());
  const GrowthAggregationKey growthKey{std::string(ViewerModelHarness::root), std::string(ViewerModelHarness::root), 3,
                                       {}};
  // The loading flag, error, statistics and growth key are planted by hand, because stop() must
  // clear results as well as running work. Without them the checks after it would pass on a model
  // that had nothing to lose.
  model->growthComparison().publishForTesting(growthKey, GrowthTabModel{});

  model->ageSizeAnalysisIsLoading = true;
  model->ageSizeAnalysisError = std::string("The age and size analysis couldn’t be completed.");
  model->fileKinds().showForTesting({.stats = std::vector<FileKindStatsRow>{}});
  model->investigation().applyInvestigationFilter(testing::textFilter("f"), InvestigationFilterMode::includeMatches, true,
                                                  false, ViewerInvestigation::defaultInvestigationSort());
  ASSERT_TRUE(*model->investigation().investigationIsLoading);

  model->stop();
  EXPECT_FALSE(model->growthComparison().growthPipeline().requestedKey()) << "every pipeline starts afresh";
  EXPECT_FALSE(*model->ageSizeAnalysisIsLoading);
  EXPECT_FALSE(model->ageSizeAnalysisError->has_value());
  EXPECT_FALSE(model->fileKinds().fileKindStats->has_value());
  EXPECT_FALSE(*model->investigation().investigationIsLoading);
  EXPECT_FALSE(model->investigation().investigationQuery->has_value());
  EXPECT_FALSE(model->snapshotRoot->has_value());
  EXPECT_FALSE(model->pacing().bufferedUpdate());
  EXPECT_FALSE(model->pacing().isFlushPending());
  EXPECT_EQ(*model->scanState, ViewerScanState::scanning) << "the scan status stays";
  // Taken after the first stop(), so the comparison below covers just the second stop() and the
  // ten seconds that follow.
  const std::int64_t tick = *model->lastUpdateTick;
  model->stop();
  harness.advance(10s);
  EXPECT_FALSE(model->snapshotRoot->has_value()) << "the cancelled flush never ran";
  EXPECT_EQ(*model->lastUpdateTick, tick);

  harness.notifications.post(std::string(settings_notifications::changeLogSettingsChanged));
  // drain() returns how many tasks it ran. A count above zero means the posted notification still
  // reached an observer that queued work, so stop() ends work but does not detach the model from
  // its settings.
  EXPECT_GT(harness.queue.drain(), 0u) << "observers stay after stop";
}

TEST(ViewerViewModelTest, DerivesOneUpdateFromEachSnapshot) {
  // The same model serves every case and no snapshot is applied to it, so it holds no tree
  // throughout. Published version 3 therefore counts as newer and version 0 does not.
  ViewerModelHarness harness;
  auto model = harness.make();
  auto aborted = ViewerModelHarness::snapshot(9, 9, 1, 0, VolumeScanState::aborted);
  ScanCoverageSnapshot::Fields coverage;
  coverage.failureReason = "disk went away";
  aborted.status.scanStatus.coverage.emplace(coverage);
  auto unavailable = ViewerModelHarness::snapshot(9, 9, 1, 0, VolumeScanState::scanning);
  unavailable.status.isAvailable = false;
  unavailable.status.unavailableReason = "Monitoring stopped.";
  auto degraded = ViewerModelHarness::snapshot(9, 9, 1, 0, VolumeScanState::complete);
  // This snapshot is both complete and on the snapshot tier, so it can show which rule wins. A
  // live viewer reports the degradation; a viewer already on that tier falls through to the
  // ordinary completion rule.
  degraded.status.scanStatus.tier = VolumeTier::snapshot;
  degraded.status.scanStatus.degradationReason = "watch died";

  // The cases follow the order of precedence: availability first, then a degraded stream, then the
  // scan state. While scanning, a state change without a newer tree yields nothing. A completed
  // scan yields scanComplete when the state is new, fsEventDelta when just the tree is new, and
  // nothing when neither is. An abort is reported once, with the failure reason taken from the
  // coverage.
  const struct {
    std::string name;
    VolumePresentationSnapshot snapshot;
    bool stateChanged;
    bool viewerIsSnapshotTier;
    std::optional<Kind> kind;
    std::optional<std::string> reason;
  } cases[] = {
      {"unavailable, whatever its version", unavailable, false, false, Kind::volumeShutdown, "Monitoring stopped."},
      {"a live viewer's stream degraded", degraded, false, false, Kind::streamDegraded, "watch died"},
      {"a snapshot viewer is not degraded again", degraded, true, true, Kind::scanComplete, std::nullopt},
      {"scanning with a newer tree", ViewerModelHarness::snapshot(9, 9, 1, 3, VolumeScanState::scanning), false, false,
       Kind::scanBatch, std::nullopt},
      {"scanning without a newer tree", ViewerModelHarness::snapshot(9, 9, 1, 0, VolumeScanState::scanning), true, false,
       std::nullopt, std::nullopt},
      {"complete, newly", ViewerModelHarness::snapshot(9, 9, 1, 0, VolumeScanState::complete), true, false, Kind::scanComplete,
       std::nullopt},
      {"complete again with a newer tree", ViewerModelHarness::snapshot(9, 9, 1, 3, VolumeScanState::complete), false, false,
       Kind::fsEventDelta, std::nullopt},
      {"complete again without one", ViewerModelHarness::snapshot(9, 9, 1, 0, VolumeScanState::complete), false, false,
       std::nullopt, std::nullopt},
      {"aborted, newly", aborted, true, false, Kind::scanAborted, "disk went away"},
      {"aborted again", aborted, false, false, std::nullopt, std::nullopt},
      {"idle", ViewerModelHarness::snapshot(9, 9, 1, 3, VolumeScanState::idle), true, false, std::nullopt, std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const std::optional<IndexUpdate> update =
        model->indexUpdate(testCase.snapshot, testCase.stateChanged, testCase.viewerIsSnapshotTier);
    // An assertion rather than an expectation, since testCase.kind is dereferenced below and is
    // empty in the cases that expect no update.
    ASSERT_EQ(update.has_value(), testCase.kind.has_value());
    if (update) {
      EXPECT_EQ(update->kind, *testCase.kind);
      EXPECT_EQ(update->reason, testCase.reason);
      EXPECT_EQ(update->revision, 9u);
      EXPECT_EQ(update->indexVersion, testCase.snapshot.status.publishedVersion);
      EXPECT_TRUE(update->changes.empty());
    }
  }
}

// One viewer through a whole life on the fake actor: idle, scan batches, completion, live
// changes, a rescan.
TEST(ViewerViewModelTest, FollowsAScanFromIdleThroughWatchToARescan) {
  // The scenes share one model and one clock, so the versions, revisions and elapsed times of each
  // depend on those before it. Moving or dropping a step shifts the flush times that later scenes
  // count on.
  ViewerModelHarness harness;
  harness.settings->set(settings::changeLogBufferSize.key, std::int64_t{10});
  auto model = harness.make();
  harness.queue.drain();

  {
    SCOPED_TRACE("idle: nothing published yet");
    harness.feed(*model, ViewerModelHarness::snapshot(1, 1, 1, 0, VolumeScanState::idle, ViewerModelHarness::filesSeen(0),
                                                          ViewerModelHarness::journal(1, 1, 0, 0)));
    EXPECT_EQ(model->scanProgress.get(), ViewerModelHarness::filesSeen(0));
    EXPECT_FALSE(model->snapshotRoot->has_value());
    EXPECT_EQ(*model->lastUpdateTick, 0);
  }
  {
    SCOPED_TRACE("the first batch flushes at once, the next wait for the interval");
    harness.publish(1, 1, 4);
    harness.feed(*model, 
        ViewerModelHarness::snapshot(2, 2, 1, 1, VolumeScanState::scanning, ViewerModelHarness::filesSeen(6)));
    EXPECT_EQ(*model->snapshotIndexVersion, 1u);
    // The tree holds 4 files while the progress reports 6 seen. The larger running figure is
    // shown, so adopting a tree in mid-scan does not make the count jump back.
    EXPECT_EQ(*model->snapshotFileCount, 6) << "the running count stays on show while scanning";
    EXPECT_EQ(*model->lastUpdateTick, 1);

    // The last flush was at 0 ms and the standard interval is 1 s, so a batch arriving at 250 ms
    // has to wait for 750 ms more.
    harness.advance(250ms);
    harness.publish(2, 1, 5);
    harness.feed(*model, 
        ViewerModelHarness::snapshot(3, 3, 1, 2, VolumeScanState::scanning, ViewerModelHarness::filesSeen(8)));
    ASSERT_TRUE(model->pacing().bufferedUpdate());
    EXPECT_EQ(model->pacing().bufferedUpdate()->kind, Kind::scanBatch);
    EXPECT_EQ(model->scanProgress.get(), ViewerModelHarness::filesSeen(8)) << "progress has its own pace";
    harness.publish(3, 1, 6);
    harness.feed(*model, 
        ViewerModelHarness::snapshot(4, 4, 1, 3, VolumeScanState::scanning, ViewerModelHarness::filesSeen(9)));
    // The third batch merges into the update already buffered and adds no timer of its own;
    // otherwise the count would grow with each batch in a burst.
    EXPECT_EQ(harness.clock.pendingTaskCount(), 2u) << "one heavy and one light step wait";
    model->pacing().recordVisualizationRedraw(VisualizationKind::treemap, 0.25);  // scanning pace now 1.5 s

    // The clock reaches 1000 ms, when the flush was first due. The redraw cost of 0.25 s has
    // raised the interval to 0.25 × 6 = 1.5 s, so the step wakes, finds it is early and waits
    // until 1500 ms.
    harness.advance(750ms);
    EXPECT_EQ(*model->snapshotIndexVersion, 1u) << "the step re-planned under the longer interval";
    harness.advance(500ms);
    EXPECT_EQ(*model->snapshotIndexVersion, 3u) << "only the newest tree of the burst";
    EXPECT_EQ(*model->lastUpdateTick, 2);
    // Two pulls for three published trees: version 2 was replaced in the slot before anyone read
    // it.
    EXPECT_EQ(model->completedSnapshotPullCount, 2);
  }
  {
    SCOPED_TRACE("completion is applied at once, once");
    // Just 100 ms have passed since the last flush, far less than the 1.5 s scanning interval, so
    // an immediate result shows that completion does not wait for the pacing.
    harness.advance(100ms);
    harness.publish(4, 1, 7);
    harness.feed(*model, ViewerModelHarness::snapshot(5, 5, 1, 4, VolumeScanState::complete));
    EXPECT_EQ(*model->scanState, ViewerScanState::complete);
    EXPECT_EQ(*model->snapshotIndexVersion, 4u);
    // With the scan complete the count comes from the adopted tree, which has 7 files, and no
    // longer from the progress.
    EXPECT_EQ(*model->snapshotFileCount, 7);
    EXPECT_EQ(*model->lastUpdateTick, 3);
    EXPECT_TRUE(model->lastScanCompletedAt->has_value());
    harness.feed(*model, ViewerModelHarness::snapshot(6, 6, 1, 4, VolumeScanState::complete));
    EXPECT_FALSE(model->pacing().bufferedUpdate()) << "a repeated completion with no newer tree is nothing";
    EXPECT_EQ(*model->lastUpdateTick, 3);
  }
  {
    SCOPED_TRACE("live changes wait for the Watch cadence; the change log shows the newest batch first");
    // The Watch interval is 2 s. After 1500 ms the change must still be buffered, and the 500 ms
    // added below complete the wait.
    harness.advance(1500ms);
    harness.publish(5, 1, 10);
    harness.feed(*model, ViewerModelHarness::snapshot(7, 6, 1, 5, VolumeScanState::complete, std::nullopt,
                                                                ViewerModelHarness::journal(1, 1, 3, 3)));
    ASSERT_TRUE(model->pacing().bufferedUpdate());
    EXPECT_EQ(model->pacing().bufferedUpdate()->kind, Kind::fsEventDelta);
    EXPECT_EQ(model->pacing().heavyFlushInterval(), 2s);
    ASSERT_EQ(model->changeLog().changeLog->size(), 3u);
    EXPECT_EQ(model->changeLog().changeLog->front().relativePath, "new1");
    harness.advance(500ms);
    EXPECT_EQ(*model->snapshotIndexVersion, 5u);
    EXPECT_EQ(*model->snapshotFileCount, 10);

    // The log took its first batch 500 ms ago and its own interval is 1 s, so this batch is held
    // back although its snapshot has been accepted.
    harness.feed(*model, ViewerModelHarness::snapshot(8, 6, 1, 5, VolumeScanState::complete, std::nullopt,
                                                                ViewerModelHarness::journal(1, 4, 9, 12)));
    EXPECT_EQ(model->changeLog().changeLog->size(), 3u) << "within the change-log interval";
    harness.advance(1s);
    // The new batch brings ids 4 to 12, nine entries, which leaves room for one of the older three
    // in a buffer of ten: id 1. The change count is 12 because it follows the journal's total and
    // not the entries kept.
    ASSERT_EQ(model->changeLog().changeLog->size(), 10u);
    EXPECT_EQ(model->changeLog().changeLog->front().id, 4) << "the newer batch in front, in its own order";
    EXPECT_EQ(model->changeLog().changeLog->back().id, 1) << "trimmed from the oldest batch";
    EXPECT_EQ(*model->changeLog().changeCount, 12);

    harness.feed(*model, ViewerModelHarness::snapshot(9, 6, 1, 5, VolumeScanState::complete, std::nullopt,
                                                                ViewerModelHarness::journal(2, 13, 0, 0)));
    EXPECT_TRUE(model->changeLog().changeLog->empty()) << "a new journal epoch empties the log at once";
    EXPECT_EQ(*model->changeLog().changeCount, 0);
  }
  {
    SCOPED_TRACE("a rescan discards the tree for good and follows the new generation");
    // The generation moves from 1 to 2 while the published version is still 5. The model drops its
    // tree and records 5 as the floor, so the old tree, which is still in the slot, cannot be
    // adopted again.
    harness.feed(*model, ViewerModelHarness::snapshot(10, 7, 2, 5, VolumeScanState::scanning));
    EXPECT_EQ(*model->scanState, ViewerScanState::scanning);
    EXPECT_FALSE(model->snapshotRoot->has_value());
    EXPECT_EQ(model->discardedSnapshotVersionFloor, 5u);
    EXPECT_FALSE(model->adoptPublishedSnapshot(false)) << "the old tree is at the floor";

    // Version 7 is above the floor, yet its generation is 3 while the model follows 2. Passing the
    // floor is not enough; the generation must match too.
    harness.publish(7, 3, 2);
    EXPECT_FALSE(model->adoptPublishedSnapshot(false)) << "a tree of another generation";
    harness.publish(6, 2, 1);
    // Two seconds is more than the scanning interval, so the next batch is flushed on arrival
    // instead of being buffered.
    harness.advance(2s);
    harness.feed(*model, ViewerModelHarness::snapshot(11, 8, 2, 6, VolumeScanState::scanning));
    EXPECT_EQ(*model->snapshotIndexVersion, 6u);
  }
  {
    SCOPED_TRACE("cadences reach the actor in the order they were decided");
    harness.settings->set(settings::uiRefreshRate.key, std::string("medium"));
    harness.notifications.post(std::string(settings_notifications::uiRefreshRateChanged));
    harness.queue.drain();
    model->pacing().recordVisualizationRedraw(VisualizationKind::treemap, 0.1234);
    harness.queue.drain();
    // The 500 ms entry shows that the earlier 0.25 s redraw no longer counts, as it would have
    // asked for 1.5 s. The last entry is 0.1234 s × 6 = 740.4 ms, rounded up to whole
    // milliseconds, with the "medium" fraction.
    EXPECT_EQ(harness.actor->cadences, (std::vector<std::optional<ScanPublishCadence>>{
                                           cadenceOf(1s, 0.02), cadenceOf(1500ms, 0.02), cadenceOf(1s, 0.02),
                                           cadenceOf(500ms, 0.04), cadenceOf(741ms, 0.04)}));
  }
}

TEST(ViewerViewModelTest, AppliesStatusesAsTheStatusLineShowsThem) {
  ViewerModelHarness harness;
  auto model = harness.make();
  auto status = ViewerModelHarness::snapshot(1, 1, 1, 0, VolumeScanState::complete).status.scanStatus;
  ScanCoverageSnapshot::Fields coverage;
  coverage.bestKnownProgress = ViewerModelHarness::filesSeen(9);
  coverage.bestKnownProgress->unreadableCount = 2;
  status.coverage.emplace(coverage);
  model->applyActorStatus(status);
  EXPECT_EQ(*model->unreadableCount, 2);

  status.scanActivity = VolumeScanActivity::fullRecovery;
  status.recoveryTriggers = {WatchRecoveryTrigger::kernelDropped, WatchRecoveryTrigger::userDropped};
  // The same progress field serves both a scan and a recovery. With a recovery active it must feed
  // recoveryProgress and leave scanProgress empty.
  status.progress = ViewerModelHarness::filesSeen(3);
  model->applyActorStatus(status);
  EXPECT_EQ(*model->scanState, ViewerScanState::complete);
  EXPECT_EQ(*model->recoveryActivity, ViewerRecoveryActivity::full);
  EXPECT_EQ(model->recoveryProgress.get(), ViewerModelHarness::filesSeen(3));
  EXPECT_FALSE(model->scanProgress->has_value()) << "the scan's own progress is not the recovery's";
  EXPECT_EQ(model->recoveryTriggerSummary(),
            "the system reported dropped file-system events; the system reported dropped user-space events");

  // This copy differs just in fields the status line does not show, so the model keeps the status
  // it adopted before. The flag is cleared by hand first, to prove that marking the live tier
  // happens even when the rest of the status is skipped.
  auto ignored = status;
  ignored.lastRecoveryTriggers = {WatchRecoveryTrigger::eventIDsWrapped};
  ignored.publishedVersion = 99;
  ignored.progress = ViewerModelHarness::filesSeen(3);
  model->hasEverEnabledWatch = false;
  model->applyActorStatus(ignored);
  EXPECT_EQ(*model->presentationIntake().lastAdoptedActorStatus(), status) << "the same in all the viewer shows";
  EXPECT_TRUE(*model->hasEverEnabledWatch) << "a live tier is marked all the same";

  // The progress value stays in the status here. Ending the activity is what has to clear the
  // recovery's progress and trigger summary.
  status.scanActivity.reset();
  status.recoveryTriggers.clear();
  model->applyActorStatus(status);
  EXPECT_FALSE(model->recoveryActivity->has_value());
  EXPECT_FALSE(model->recoveryProgress->has_value());
  EXPECT_EQ(model->recoveryTriggerSummary(), std::nullopt);

  status.initialScanState = VolumeScanState::scanning;
  model->applyActorStatus(status);
  EXPECT_EQ(*model->scanState, ViewerScanState::scanning);
  // The coverage now says 5 and said 2 before, so a 0 can only mean that neither figure was used
  // during the scan.
  coverage.bestKnownProgress->unreadableCount = 5;
  status.coverage.emplace(coverage);
  model->applyActorStatus(status);
  EXPECT_EQ(*model->unreadableCount, 0) << "not taken from the coverage while scanning";
}

TEST(ViewerViewModelTest, IgnoresARepeatedOrStaleRevisionWhole) {
  ViewerModelHarness harness;
  auto model = harness.make();
  harness.feed(*model, ViewerModelHarness::snapshot(2, 2, 1, 0, VolumeScanState::complete, std::nullopt,
                                                    ViewerModelHarness::journal(1, 1, 2, 2)));
  ASSERT_EQ(model->changeLog().changeLog->size(), 2u);
  harness.publish(5, 1, 3);
  // Revision 2 repeats the one already applied and revision 1 is older. Both carry a newer tree
  // and a longer journal, so each has something to reveal if the revision check let part of it
  // through.
  for (std::uint64_t revision : {2, 1}) {
    // Five seconds outlasts the pacing and change-log intervals, so an unchanged model cannot be
    // explained by a delayed flush.
    harness.advance(5s);
    model->applyPresentation(ViewerModelHarness::snapshot(revision, 9, 1, 5, VolumeScanState::complete, std::nullopt,
                                                          ViewerModelHarness::journal(1, 3, 4, 6)));
    EXPECT_FALSE(model->pacing().bufferedUpdate());
    EXPECT_FALSE(model->snapshotRoot->has_value());
    EXPECT_EQ(model->changeLog().changeLog->size(), 2u) << "not even the journal of revision " << revision;
  }
}

TEST(ViewerViewModelTest, NamesEachChangeBelowTheRoot) {
  ViewerModelHarness harness;
  auto model = harness.make();
  VolumeChangeJournalSnapshot slice = ViewerModelHarness::journal(1, 1, 4, 4);
  const std::string root(ViewerModelHarness::root);
  // A path under the root is shown relative to it; the root itself and paths outside it are shown
  // by their last component. The last case begins with the same characters as the root but has no
  // slash after them, so it counts as outside and gives "y", not "sibling/y".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {root, "root"}, {root + "/a/b", "a/b"}, {"/elsewhere/x", "x"}, {root + "sibling/y", "y"}};
  for (std::size_t index = 0; index < cases.size(); ++index) {
    slice.entries[index].change.path = cases[index].first;
  }
  model->changeLog().appendChangeJournal(slice);
  ASSERT_EQ(model->changeLog().changeLog->size(), cases.size());
  for (std::size_t index = 0; index < cases.size(); ++index) {
    EXPECT_EQ((*model->changeLog().changeLog)[index].relativePath, cases[index].second) << cases[index].first;
    EXPECT_EQ((*model->changeLog().changeLog)[index].fullPath, cases[index].first);
  }
}

TEST(ViewerViewModelTest, AVolumeThatGoesAwaySaysSoFirstOrLater) {
  ViewerModelHarness harness;
  auto first = harness.make();
  auto gone = ViewerModelHarness::snapshot(1, 1, 1, 0, VolumeScanState::scanning);
  // No reason is set along with the flag, so the model has to fall back on its standard text.
  gone.status.isAvailable = false;
  first->applyPresentation(gone);
  EXPECT_EQ(*first->volumeUnavailableReason, std::string(ViewerViewModel::volumeNotMonitoredText));

  auto later = harness.make();
  later->applyPresentation(ViewerModelHarness::snapshot(1, 1, 1, 0, VolumeScanState::scanning));
  // The second model has already applied revision 1. Without a higher number the snapshot would be
  // dropped as a repeat, and the volume would still look available.
  gone.status.revision = 2;
  later->applyPresentation(gone);
  EXPECT_FALSE(later->pacing().bufferedUpdate()) << "flushed at once";
  EXPECT_EQ(*later->volumeUnavailableReason, std::string(ViewerViewModel::volumeNotMonitoredText));
  // The first snapshot announced no tree and so caused no update, which makes the shutdown the
  // first tick.
  EXPECT_EQ(*later->lastUpdateTick, 1);
}

TEST(ViewerViewModelTest, SendsOneCadenceAtATimeAndNothingUnchanged) {
  ViewerModelHarness harness;
  // Set before make(), because construction already sends the 1 s cadence and it is that reply
  // which must be held.
  harness.actor->holdReplies = true;
  auto model = harness.make();
  model->pacing().recordVisualizationRedraw(VisualizationKind::treemap, 0.25);
  model->pacing().recordVisualizationRedraw(VisualizationKind::treemap, 0.25);
  model->pacing().updateScanPublishCadence();
  EXPECT_EQ(harness.actor->cadences.size(), 1u) << "the second waits for the first";
  // Two rounds are needed: the first reply lets the waiting 1.5 s cadence go out, and that one is
  // held in turn. After the second reply nothing more may be sent, since the repeated requests
  // asked for the same value.
  harness.actor->releaseHeldReplies();
  harness.queue.drain();
  harness.actor->releaseHeldReplies();
  harness.queue.drain();
  EXPECT_EQ(harness.actor->cadences,
            (std::vector<std::optional<ScanPublishCadence>>{cadenceOf(1s, 0.02), cadenceOf(1500ms, 0.02)}));
}

TEST(ViewerViewModelTest, WorkThatOutlivesTheModelFindsNothingToDo) {
  ViewerModelHarness harness;
  // Leaves several kinds of unfinished work at once: an unanswered cadence, a scheduled flush and
  // a coverage request.
  harness.actor->holdReplies = true;
  auto model = harness.make();
  harness.publish(1, 1, 1);
  model->applyPresentation(ViewerModelHarness::snapshot(1, 1, 1, 1, VolumeScanState::scanning));
  harness.publish(2, 1, 2);
  model->applyPresentationUpdate(ViewerModelHarness::snapshot(2, 2, 1, 2, VolumeScanState::scanning));
  harness.publish(3, 1, 3);
  model->applyPresentationUpdate(ViewerModelHarness::snapshot(3, 3, 1, 3, VolumeScanState::scanning));
  model->refreshScanCoverage();
  ASSERT_TRUE(model->pacing().isFlushPending());

  // From here the replies and timers run without their model. They must notice that it is gone, as
  // touching it would be a use after free.
  model.reset();
  harness.actor->releaseHeldReplies();
  harness.advance(10s);
  EXPECT_EQ(harness.queue.drain(), 0u);
}

}  // namespace
}  // namespace quorrel
