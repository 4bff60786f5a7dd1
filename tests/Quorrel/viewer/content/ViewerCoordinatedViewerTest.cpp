/*
 * Builds a viewer over a harness model and a close-counting window, then compares what it answers
 * with the model's own state. The test writes straight into the model it shares with the viewer,
 * so a changed field shows in the next answer without any event being sent. It goes through one
 * lifetime in order: state while the model lives, a visualization request, diagnostics, then
 * closing the window and releasing the model. The last checks depend on that order, because they
 * expect answers with nothing behind them.
 */
#include "Quorrel/viewer/content/ViewerCoordinatedViewer.h"

#include <gtest/gtest.h>

#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// A window that only counts its closes.
class ClosingCountWindow final : public ViewerWindowHosting {
 public:
  int closes = 0;
  std::optional<DetachedHostedWindow> detachWindow() override { return std::nullopt; }
  void adoptWindow(DetachedHostedWindow) override {}
  HostedWindowIdentity windowIdentity() const override { return nullptr; }
  void showWindow() override {}
  void closeWindow() override { ++closes; }
  void bringToFront() override {}
  void setOnWindowWillClose(std::function<void()>) override {}
};

TEST(ViewerCoordinatedViewerTest, DescribesTheModelAndShowsTheKindTheCommandLineAsksFor) {
  ViewerModelHarness harness;
  auto model = harness.make();
  const auto window = std::make_shared<ClosingCountWindow>();
  // The viewer and the test hold the same window object, so its close count can be read after the
  // viewer acts on it.
  ViewerCoordinatedViewer viewer(harness.actor, model, std::string(ViewerModelHarness::root), window);
  model->scanState = ViewerScanState::aborted;
  model->recoveryActivity = ViewerRecoveryActivity::targeted;
  EXPECT_EQ(viewer.scanState().phase, CoordinatedViewerScanState::Phase::aborted);
  EXPECT_EQ(viewer.scanState().recoveryActivity, CoordinatedViewerScanState::Recovery::targeted);
  EXPECT_EQ(viewer.scanState().rootPath, ViewerModelHarness::root);

  // Filled by reference from the callback. Nothing is drained or waited for before it is read, so
  // without a tree the answer has to arrive during the call, not after the one-second limit.
  std::optional<CoordinatedViewer::Publication> answer;
  viewer.waitForCLIVisualizationPublication(1, std::chrono::seconds(1),
                                            [&](CoordinatedViewer::Publication publication) { answer = publication; });
  EXPECT_EQ(*model->navigation().activeVisualization, VisualizationKind::sunburst);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->state, QuorrelCLIViewerPublicationState::unavailable) << "the model has no tree yet";
  EXPECT_EQ(answer->message, std::string(ViewerCLIControl::noSnapshotText));
  // What the window's model says of itself, published kind, presentation and quiescence included.
  const Timestamp capturedAt(std::chrono::seconds(1'700'000'000));
  // The capture time is a fixed value passed to both calls, so the whole structures can be
  // compared for equality.
  const QuorrelCLIVisualizationDiagnostics described =
      viewer.cliViewerDiagnostics(capturedAt, QuorrelCLIViewerPublicationState::timedOut, std::string("late"));
  EXPECT_EQ(described, model->cliControl().diagnostics(capturedAt, QuorrelCLIViewerPublicationState::timedOut,
                                                   std::string("late")));
  EXPECT_EQ(described.selectedKind, "sunburst");
  EXPECT_TRUE(described.presentation.has_value());
  EXPECT_TRUE(described.measurementQuiescent.has_value());

  viewer.closeWindow();
  EXPECT_EQ(window->closes, 1);
  // Gives up the test's reference after the close. From here on the viewer must still answer: an
  // empty root path, no selected kind and revision 0.
  model.reset();
  EXPECT_EQ(viewer.scanState().rootPath, "") << "a closed window's model answers as empty";
  const QuorrelCLIVisualizationDiagnostics closed =
      viewer.cliViewerDiagnostics(capturedAt, QuorrelCLIViewerPublicationState::absent, std::nullopt);
  // The publication state is the caller's own argument, so it comes back even without a model.
  EXPECT_EQ(closed.publicationState, QuorrelCLIViewerPublicationState::absent);
  EXPECT_EQ(closed.selectedKind, std::nullopt);
  EXPECT_EQ(viewer.presentationRevision(), 0u);
}

}  // namespace
}  // namespace quorrel
