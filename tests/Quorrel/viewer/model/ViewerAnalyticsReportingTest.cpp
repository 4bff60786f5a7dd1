/*
 * Checks what the viewer model reports to analytics when a user acts on it or a scan ends. The
 * fixture attaches a controller that holds each event until released, and a recorder with a queue
 * of its own. Events therefore appear after deliverAll(), while counters change when the
 * recorder's queue is drained; a test that skips the matching step sees old values. The tests
 * compare the order and content of events, the counters behind navigation, actions and redraws,
 * and the summaries sent when the viewer stops.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;
using Event = AnalyticsEvent;

// Takes events one at a time and hands each back only when the test says so.
struct SlowAnalyticsController final : AnalyticsEventRecorder {
  std::vector<AnalyticsEvent> events;
  std::vector<std::function<void()>> deliveries;
  void record(const AnalyticsEvent& event, std::function<void()> delivered) override {
    events.push_back(event);
    // The chain sends nothing further until this callback runs, so holding it is what makes the
    // controller slow.
    deliveries.push_back(std::move(delivered));
  }
};

struct ViewerAnalyticsFixture {
  // Runs after the member initializers below, so the harness, the controller and the recorder
  // exist when the model is made and attached to them.
  ViewerAnalyticsFixture() {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(ViewerModelHarness::root);
    arguments.volumeActor = harness.actor;
    arguments.investigationFilterStore = harness.filterStore;
    ViewerViewModel::Services services = harness.services();
    // Makes the viewer refuse file actions, which gives the tests an action that fails at once
    // without touching a file.
    services.isReadOnlyMode = [] { return true; };
    model = ViewerViewModel::make(std::move(services), std::move(arguments));
    // Supplies the small tree whose entries f0, f1 and f2 the tests select and zoom into; it has
    // to be published before the model can adopt it on the next line.
    harness.publish(1, 0, 3);
    model->adoptPublishedSnapshot(false);
    model->attachAnalytics({controller, recorder, Event::ScanTier::liveLocal, Event::FileSystemFamily::other,
                            Event::ScanTarget::selectedFolder});
  }
  // The recorder's own queue runs everything it was given, as a serial queue does; what a test
  // left on it would otherwise keep the recorder, and the recorder its queue.
  ~ViewerAnalyticsFixture() { recorderQueue->drain(); }

  // Hands back every event the controller holds, each delivery letting the next one through.
  void deliverAll() {
    // The size is read again on each round because releasing one event lets another arrive. A
    // range-based loop would break here, as its iterators do not survive the vector growing.
    for (std::size_t next = 0; next < controller->deliveries.size(); ++next) {
      harness.queue.drain();
      controller->deliveries[next]();
      harness.queue.drain();
    }
  }

  // Sends an update that carries just its kind; progress and the other fields keep their defaults.
  void flushUpdate(IndexUpdate::Kind kind) {
    IndexUpdate update;
    update.kind = kind;
    model->pacing().bufferIndexUpdate(update);
  }

  // Declared first and so destroyed last, after the model that uses its services.
  ViewerModelHarness harness;
  std::shared_ptr<MainQueue> recorderQueue = std::make_shared<MainQueue>();
  std::shared_ptr<SlowAnalyticsController> controller = std::make_shared<SlowAnalyticsController>();
  std::vector<AnalyticsEvent> summaries;
  // The recorder hands its summaries to this callback, which stores them and answers true at once.
  // It captures the fixture's address, so a fixture must not be copied or moved.
  std::shared_ptr<AnalyticsActivityRecorder> recorder = std::make_shared<AnalyticsActivityRecorder>(
      recorderQueue, true, [this](const AnalyticsEvent& event, std::function<void(bool)> answer) {
        summaries.push_back(event);
        answer(true);
      });
  // Declared last so that it is released first, while the objects it reports to are still there.
  std::shared_ptr<ViewerViewModel> model;
};

TEST(ViewerAnalyticsReporting, EventsReachTheControllerInTheOrderTheViewerMadeThem) {
  ViewerAnalyticsFixture fixture;
  ViewerViewModel& model = *fixture.model;
  ActionRequest request;
  request.kind = ActionRequestKind::moveToTrash;
  request.target = std::string(ViewerModelHarness::root) + "/f0";
  model.fileActions().requestAction(request);  // refused: Read-Only Mode
  // The second completion below belongs to the same scan and must add no event of its own.
  fixture.flushUpdate(IndexUpdate::Kind::scanComplete);
  fixture.flushUpdate(IndexUpdate::Kind::scanComplete);
  fixture.flushUpdate(IndexUpdate::Kind::scanAborted);
  model.rescans().rescan(Event::ScanSource::menu);
  // Four events have been made by now, but the controller has handed none back, so it has seen
  // just the refused action.
  EXPECT_EQ(fixture.controller->events.size(), 1u) << "the next waits until the first was handed on";
  fixture.deliverAll();

  const Event::ScanFinished completed{Event::ScanOutcome::completed, Event::DurationBucket::underOneSecond,
                                      Event::CountBucket::oneToTen, Event::SizeBucket::underOneMegabyte,
                                      Event::CountBucket::zero, Event::CountBucket::zero};
  // The abort reports the same tree, so all its buckets match the completed event and the outcome
  // alone differs.
  Event::ScanFinished aborted = completed;
  aborted.outcome = Event::ScanOutcome::userAborted;
  // Comparing whole lists checks number, order and content together, so an extra event for the
  // repeated completion would fail here too.
  EXPECT_EQ(fixture.controller->events,
            (std::vector<Event>{
                {Event::ActionOutcome{Event::ActionCategory::moveToTrash, Event::Outcome::failed,
                                      Event::StableErrorCategory::permissionDenied}},
                {completed},
                {aborted},
                {Event::ScanStarted{Event::ScanSource::menu, Event::ScanTarget::selectedFolder,
                                    Event::ScanTier::liveLocal, Event::FileSystemFamily::other}},
            }))
      << "two completions of one scan record one event; an abort after it a second";
}

// A short scan may report progress only as it starts; its finished event still counts its tree.
TEST(ViewerAnalyticsReporting, ACompletedScanReportsItsFinishedTreeNotItsLastProgress) {
  ViewerAnalyticsFixture fixture;
  IndexUpdate started;
  started.kind = IndexUpdate::Kind::scanBatch;
  // Progress with nothing counted yet. A finished event built from it could not fall in the bucket
  // expected below.
  started.progress = ScanProgress{};
  fixture.model->pacing().bufferIndexUpdate(started);
  // Published before the completion is flushed, so the finished tree is there to be counted: 47
  // files fall in the bucket from eleven to one hundred.
  fixture.harness.publish(2, 0, 47);
  fixture.flushUpdate(IndexUpdate::Kind::scanComplete);
  fixture.deliverAll();
  ASSERT_EQ(fixture.controller->events.size(), 1u);
  // Checked before use because the payload is a variant and get_if gives null for another kind of
  // event.
  const auto* finished = std::get_if<Event::ScanFinished>(&fixture.controller->events[0].payload);
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(finished->fileCount, Event::CountBucket::elevenToOneHundred);
}

TEST(ViewerAnalyticsReporting, ActivityReachesTheRecorderInIssueOrderAndStopFlushesIt) {
  ViewerAnalyticsFixture fixture;
  ViewerViewModel& model = *fixture.model;
  const std::string root(ViewerModelHarness::root);
  std::vector<std::int64_t> navigationSeen;
  model.navigation().zoom(root + "/f0");
  // A probe in the same chain as the counters: it notes the navigation count at its place in the
  // order. It captures a local by reference and so has to run before the test returns, which the
  // drain below sees to.
  model.analytics().recordActivity([&](AnalyticsActivityRecorder& r) { navigationSeen.push_back(r.session.navigation); });
  model.navigation().navigateToRoot();
  model.navigation().zoomSidePane(root + "/f1");
  model.analytics().recordActivity([&](AnalyticsActivityRecorder& r) { navigationSeen.push_back(r.session.navigation); });
  model.navigation().selectNode(root + "/f2", ViewerViewModel::SelectionHistoryPolicy::committed);
  model.navigation().showVisualization(VisualizationKind::sunburst);
  model.viewOptions().setShowFileKindStats(true);
  model.rescans().rescan();
  fixture.recorderQueue->drain();

  // The first probe follows one zoom and sees 1. The return to the root and the side pane's zoom
  // come before the second, which sees 3. Activity run out of order would change these numbers.
  EXPECT_EQ(navigationSeen, (std::vector<std::int64_t>{1, 3}));
  const AnalyticsActivityRecorder& recorder = *fixture.recorder;
  EXPECT_EQ(recorder.session.leafSelections, 1);
  EXPECT_EQ(recorder.session.visualizationChanges, 1);
  EXPECT_EQ(recorder.session.scansStarted, 1);
  EXPECT_EQ(recorder.visualization.at(Event::Visualization::treemap), (AnalyticsVisualizationCounters{1, 1, 1}));
  EXPECT_EQ(recorder.panels.at(Event::Panel::fileKinds).opened, 1);

  // Stopping puts the summaries on the recorder's queue, so they arrive with the drain that
  // follows and not during the call.
  model.stop();
  fixture.recorderQueue->drain();
  EXPECT_EQ(fixture.summaries.size(), 3u) << "treemap, sunburst and the file-kinds panel";
  // Lets the event of the rescan through, so that the controller does not end the test still
  // holding it.
  fixture.deliverAll();
}

// What each navigation counts: only the moves the user made, and only when something moved.
TEST(ViewerAnalyticsReporting, NavigationCountsOnlyCommittedMovesThatChangedSomething) {
  using Policy = ViewerViewModel::SelectionHistoryPolicy;
  const std::string root(ViewerModelHarness::root);
  struct Case {
    const char* what;
    std::function<void(ViewerViewModel&)> act;
    // The counts expected after the row's moves, in the order the rows list them.
    std::int64_t navigation, leafSelections, zooms, backs;
  };
  const Case cases[] = {
      {"a file selected in passing", [&](ViewerViewModel& m) { m.navigation().selectNode(root + "/f0", Policy::transient); }, 0, 0,
       0, 0},
      {"the same file selected twice",
       [&](ViewerViewModel& m) {
         m.navigation().selectNode(root + "/f0", Policy::committed);
         // The file is already selected, so this changes nothing and the count of leaf selections
         // stays at 1.
         m.navigation().selectNode(root + "/f0", Policy::committed);
       },
       0, 1, 0, 0},
      {"a reveal in passing", [&](ViewerViewModel& m) { m.navigation().revealInFileBrowser(root + "/f1", Policy::transient); }, 0,
       0, 0, 0},
      {"a reveal in the folder shown", [&](ViewerViewModel& m) { m.navigation().revealInFileBrowser(root + "/f1", Policy::committed); },
       0, 1, 0, 0},
      {"a zoom to where it is", [&](ViewerViewModel& m) { m.navigation().zoom(root); }, 0, 0, 0, 0},
      {"a zoom and back to the root",
       [&](ViewerViewModel& m) {
         m.navigation().zoom(root + "/f0");
         m.navigation().navigateToRoot();
         // The view is at the root already, so this adds neither a navigation nor a step back. The
         // totals are two navigations, one zoom and one back.
         m.navigation().navigateToRoot();
       },
       2, 0, 1, 1},
      {"the browser into a folder and back up",
       [&](ViewerViewModel& m) {
         m.navigation().browseDirectory(root + "/f2");
         // Browsing to the folder already shown is no move. With the step to the parent the row
         // comes to two navigations and one back, and no zoom, since the browser moved and not the
         // treemap.
         m.navigation().browseDirectory(root + "/f2");
         m.navigation().navigateToParent();
       },
       2, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // A new fixture for each row, so its counts start from zero and do not depend on the rows
    // before it.
    ViewerAnalyticsFixture fixture;
    c.act(*fixture.model);
    // The counters are changed on the recorder's queue; read before this drain they would still be
    // zero.
    fixture.recorderQueue->drain();
    const AnalyticsActivityRecorder& recorder = *fixture.recorder;
    const AnalyticsVisualizationCounters treemap = recorder.visualization.at(Event::Visualization::treemap);
    EXPECT_EQ(recorder.session.navigation, c.navigation) << c.what;
    EXPECT_EQ(recorder.session.leafSelections, c.leafSelections) << c.what;
    EXPECT_EQ(treemap.zoom, c.zooms) << c.what;
    EXPECT_EQ(treemap.back, c.backs) << c.what;
  }
}

TEST(ViewerAnalyticsReporting, EveryFinishedRedrawIsCountedOnTheViewersRecorder) {
  ViewerAnalyticsFixture fixture;
  // 0.15 seconds is above the limit of a tenth of a second, so this one redraw counts as a render
  // and also as a slow one.
  fixture.model->pacing().recordVisualizationRedraw(VisualizationKind::sunburst, 0.15);
  fixture.recorderQueue->drain();
  const AnalyticsRenderCounters& sunburst = fixture.recorder->renders.at(Event::Visualization::sunburst);
  EXPECT_EQ(sunburst.count, 1);
  EXPECT_EQ(sunburst.slowCount, 1);
}

TEST(ViewerAnalyticsReporting, ACancelledActionIsRecordedButNotCountedAsCompleted) {
  ViewerAnalyticsFixture fixture;
  fixture.model->analytics().recordAction(Event::ActionCategory::compress, Event::Outcome::cancelled,
                                       Event::StableErrorCategory::none);
  // A failed action was carried through to an outcome, so unlike the cancelled one above it does
  // count as completed.
  fixture.model->analytics().recordAction(Event::ActionCategory::compress, Event::Outcome::failed,
                                       Event::StableErrorCategory::unavailable);
  fixture.recorderQueue->drain();
  fixture.deliverAll();
  // Both outcomes reach the controller as events; the difference shows in the recorder's counter
  // alone.
  EXPECT_EQ(fixture.controller->events.size(), 2u);
  EXPECT_EQ(fixture.recorder->session.completedActions, 1);
}

}  // namespace
}  // namespace quorrel
