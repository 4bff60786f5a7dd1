/*
 * Puts a coordinated viewer over a harness-made model and checks both directions: state written on
 * the model is read back through the viewer, and a command-line request changes the model and is
 * answered through a callback. Closing goes to the callback given at construction, after which the
 * viewer is queried again with the test's model pointer dropped.
 */
#include "Quorrel/viewer/ViewerCoordinatedViewer.h"

#include <gtest/gtest.h>

#include "tests/Quorrel/viewermodel/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

TEST(ViewerCoordinatedViewerTest, DescribesTheModelAndShowsTheKindTheCommandLineAsksFor) {
  ViewerModelHarness harness;
  auto model = harness.make();
  int closes = 0;
  ViewerCoordinatedViewer viewer(harness.actor, model, [&] { ++closes; });
  model->scanState = ViewerScanState::aborted;
  model->recoveryActivity = ViewerRecoveryActivity::targeted;
  EXPECT_EQ(viewer.scanState().phase, CoordinatedViewerScanState::Phase::aborted);
  EXPECT_EQ(viewer.scanState().recoveryActivity, CoordinatedViewerScanState::Recovery::targeted);
  EXPECT_EQ(viewer.scanState().rootPath, ViewerModelHarness::root);

  std::optional<CoordinatedViewer::Publication> answer;
  // The answer is read as soon as this returns, with nothing drained or awaited, so a model
  // without a tree must be reported at once, not after the one-second limit.
  viewer.waitForCLIVisualizationPublication(1, std::chrono::seconds(1),
                                            [&](CoordinatedViewer::Publication publication) { answer = publication; });
  EXPECT_EQ(*model->activeVisualization, VisualizationKind::sunburst);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->state, QuorrelCLIViewerPublicationState::unavailable) << "the model has no tree yet";
  EXPECT_EQ(answer->message, std::string(ViewerViewModel::noSnapshotText));
  EXPECT_EQ(viewer.cliViewerDiagnostics(Timestamp{}, std::nullopt, std::nullopt).selectedKind, "sunburst");

  viewer.close();
  EXPECT_EQ(closes, 1);
  model.reset();
  EXPECT_EQ(viewer.scanState().rootPath, "") << "a closed window's model answers as empty";
  EXPECT_EQ(viewer.presentationRevision(), 0u);
}

}  // namespace
}  // namespace quorrel
