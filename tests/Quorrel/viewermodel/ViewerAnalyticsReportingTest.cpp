/*
 * Drives a viewer model through user actions and index updates and checks which analytics come
 * out, and in what order. There are two routes: discrete events go to a controller that holds each
 * delivery until the test releases it, and activity goes to a recorder with its own queue, which
 * turns it into summaries. Work on either route becomes visible only after the matching queue is
 * drained, so the tests drain before they compare. The fixture wires up the model, both queues and
 * both sinks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Quorrel/viewermodel/ViewerViewModel.h"
#include "tests/Quorrel/viewermodel/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;
using Event = AnalyticsEvent;

// Takes events one at a time and hands each back only when the test says so.
struct SlowAnalyticsController final : AnalyticsEventRecorder {
  // Both vectors grow together, so the same index in each belongs to the same event.
  std::vector<AnalyticsEvent> events;
  std::vector<std::function<void()>> deliveries;
  // Returns without calling the callback. Until the test calls it, the sender regards this event
  // as still on its way and holds back the next.
  void record(const AnalyticsEvent& event, std::function<void()> delivered) override {
    events.push_back(event);
    deliveries.push_back(std::move(delivered));
  }
};

// Members are destroyed in reverse order, so the model goes first, then the recorder, and the
// harness last. The destructor's body runs before any of that, while everything its queued work
// may touch is still alive.
struct ViewerAnalyticsFixture {
  ViewerAnalyticsFixture() {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(ViewerModelHarness::root);
    arguments.volumeActor = harness.actor;
    arguments.investigationFilterStore = harness.filterStore;
    ViewerViewModel::Services services = harness.services();
    // Read-only mode makes the model refuse a move to the trash, which gives the tests a failed
    // action event without touching files.
    services.isReadOnlyMode = [] { return true; };
    model = ViewerViewModel::make(std::move(services), std::move(arguments));
    harness.publish(1, 0, 3);
    model->adoptPublishedSnapshot(false);
    // These values come back in the events: the scan-started event expected below carries the same
    // tier, file system family and target.
    model->attachAnalytics({controller, recorder, Event::ScanTier::liveLocal, Event::FileSystemFamily::other,
                            Event::ScanTarget::selectedFolder});
  }
  // The recorder's own queue runs everything it was given, as a serial queue does; what a test
  // left on it would otherwise keep the recorder, and the recorder its queue.
  ~ViewerAnalyticsFixture() { recorderQueue->drain(); }

  // Hands back every event the controller holds, each delivery letting the next one through.
  void deliverAll() {
    // The size is read again on each pass because releasing one event lets the next arrive. Four
    // waiting events start with a size of 1, which grows by one per pass. The second drain
    // matters: without it the next event might not have arrived when the condition is tested, and
    // the loop would end early.
    for (std::size_t next = 0; next < controller->deliveries.size(); ++next) {
      harness.queue.drain();
      controller->deliveries[next]();
      harness.queue.drain();
    }
  }

  // Buffers an update that carries nothing but its kind.
  void flushUpdate(IndexUpdate::Kind kind) {
    IndexUpdate update;
    update.kind = kind;
    model->bufferIndexUpdate(update);
  }

  ViewerModelHarness harness;
  std::shared_ptr<MainQueue> recorderQueue = std::make_shared<MainQueue>();
  std::shared_ptr<SlowAnalyticsController> controller = std::make_shared<SlowAnalyticsController>();
  std::vector<AnalyticsEvent> summaries;
  // Answers true at once, so no summary waits for a reply. The callback captures the fixture and
  // writes to the summaries, which are declared before the recorder and so outlive the fixture's
  // hold on it.
  std::shared_ptr<AnalyticsActivityRecorder> recorder = std::make_shared<AnalyticsActivityRecorder>(
      recorderQueue, true, [this](const AnalyticsEvent& event, std::function<void(bool)> answer) {
        summaries.push_back(event);
        answer(true);
      });
  std::shared_ptr<ViewerViewModel> model;
};

TEST(ViewerAnalyticsReporting, EventsReachTheControllerInTheOrderTheViewerMadeThem) {
  ViewerAnalyticsFixture fixture;
  ViewerViewModel& model = *fixture.model;
  ActionRequest request;
  request.kind = ActionRequestKind::moveToTrash;
  request.target = std::string(ViewerModelHarness::root) + "/f0";
  model.requestAction(request);  // refused: Read-Only Mode
  fixture.flushUpdate(IndexUpdate::Kind::scanComplete);
  fixture.flushUpdate(IndexUpdate::Kind::scanComplete);
  fixture.flushUpdate(IndexUpdate::Kind::scanAborted);
  model.rescan(Event::ScanSource::menu);
  EXPECT_EQ(fixture.controller->events.size(), 1u) << "the next waits until the first was handed on";
  fixture.deliverAll();

  const Event::ScanFinished completed{Event::ScanOutcome::completed, Event::DurationBucket::underOneSecond,
                                      Event::CountBucket::oneToTen, Event::SizeBucket::underOneMegabyte,
                                      Event::CountBucket::zero, Event::CountBucket::zero};
  Event::ScanFinished aborted = completed;
  aborted.outcome = Event::ScanOutcome::userAborted;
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

TEST(ViewerAnalyticsReporting, ActivityReachesTheRecorderInIssueOrderAndStopFlushesIt) {
  ViewerAnalyticsFixture fixture;
  ViewerViewModel& model = *fixture.model;
  const std::string root(ViewerModelHarness::root);
  std::vector<std::int64_t> navigationSeen;
  model.zoom(root + "/f0");
  // The closure does not run here; it waits on the recorder's queue behind the zoom. It then reads
  // the counter as it stood at that point: 1 after the zoom, and 3 for the later closure, after
  // two more navigations. If activity were reordered or the closures ran last, the values would
  // differ.
  model.recordAnalyticsActivity([&](AnalyticsActivityRecorder& r) { navigationSeen.push_back(r.session.navigation); });
  model.navigateToRoot();
  model.zoomSidePane(root + "/f1");
  model.recordAnalyticsActivity([&](AnalyticsActivityRecorder& r) { navigationSeen.push_back(r.session.navigation); });
  model.selectNode(root + "/f2", ViewerViewModel::SelectionHistoryPolicy::committed);
  model.showVisualization(VisualizationKind::sunburst);
  model.setShowFileKindStats(true);
  model.rescan();
  // Nothing issued above has to be visible in the recorder before this drain.
  fixture.recorderQueue->drain();

  EXPECT_EQ(navigationSeen, (std::vector<std::int64_t>{1, 3}));
  const AnalyticsActivityRecorder& recorder = *fixture.recorder;
  EXPECT_EQ(recorder.session.leafSelections, 1);
  EXPECT_EQ(recorder.session.visualizationChanges, 1);
  EXPECT_EQ(recorder.session.scansStarted, 1);
  EXPECT_EQ(recorder.visualization.at(Event::Visualization::treemap), (AnalyticsVisualizationCounters{1, 1, 1}));
  EXPECT_EQ(recorder.panels.at(Event::Panel::fileKinds).opened, 1);

  // Stopping issues the closing summaries to the recorder's queue, so a second drain is needed
  // before they can be counted.
  model.stop();
  fixture.recorderQueue->drain();
  EXPECT_EQ(fixture.summaries.size(), 3u) << "treemap, sunburst and the file-kinds panel";
  fixture.deliverAll();
}

TEST(ViewerAnalyticsReporting, ACancelledActionIsRecordedButNotCountedAsCompleted) {
  ViewerAnalyticsFixture fixture;
  fixture.model->recordActionAnalytics(Event::ActionCategory::compress, Event::Outcome::cancelled,
                                       Event::StableErrorCategory::none);
  // The failed attempt does count as completed. Both calls produce an event, but only this one
  // raises the counter, hence 2 events against 1 completed action.
  fixture.model->recordActionAnalytics(Event::ActionCategory::compress, Event::Outcome::failed,
                                       Event::StableErrorCategory::unavailable);
  fixture.recorderQueue->drain();
  fixture.deliverAll();
  EXPECT_EQ(fixture.controller->events.size(), 2u);
  EXPECT_EQ(fixture.recorder->session.completedActions, 1);
}

}  // namespace
}  // namespace quorrel
