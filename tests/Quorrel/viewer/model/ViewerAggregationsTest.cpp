/*
 * Checks how the viewer model computes its leaderboard, heatmap and age-and-size analysis in
 * background jobs. Each request goes through its own pipeline, the jobs run when the harness queue
 * is drained, and a result is published together with the key it answers. The tests issue requests
 * between drains, so they can look at the active and the waiting entry before any job has
 * finished. They then check that outdated results are dropped, that a new scan clears what was
 * shown and that a failed analysis leaves the previous one in place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// A root with two folders: a/ holding a 50-byte film, b/ holding a 30-byte song.
IndexNode aggregationTree() {
  IndexNode root(ViewerModelHarness::root, 0, Timestamp{}, NodeKind::directory, std::nullopt);
  IndexNode a("a", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  a.addChild(IndexNode("film.mp4", 50, Timestamp{}, NodeKind::file, std::nullopt));
  IndexNode b("b", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  b.addChild(IndexNode("song.mp3", 30, Timestamp{}, NodeKind::file, std::nullopt));
  root.addChild(std::move(a));
  root.addChild(std::move(b));
  return root;
}

// Members are destroyed in reverse order, so the model goes before the harness whose queue its
// jobs run on.
struct ViewerAggregationsTest : ::testing::Test {
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
  const std::string root = std::string(ViewerModelHarness::root);

  void SetUp() override { model->adoptSnapshot(aggregationTree(), 1); }
  // Stopping first and draining afterwards lets jobs still queued run out while the model and the
  // harness exist.
  void TearDown() override {
    model->stop();
    harness.queue.drain();
  }
};

TEST_F(ViewerAggregationsTest, EqualRequestsStartOneJobAndANewCountIsANewRequest) {
  model->requestLeaderboard(root, 100);
  model->requestLeaderboard(root, 100);
  // The second request equals the running one, so it must not take the waiting place.
  EXPECT_FALSE(model->leaderboardPipeline.pending().has_value());
  // The count is part of the key: asking for 50 while 100 is running is a different request and
  // waits.
  model->requestLeaderboard(root, 50);
  EXPECT_TRUE(model->leaderboardPipeline.pending().has_value());
  harness.queue.drain();
  EXPECT_EQ(model->leaderboardPipeline.completedCount(), 1) << "the list of 100 no longer answers what is asked";
  ASSERT_TRUE(model->leaderboardRows->has_value());
  // Rows are ordered by size, so the 50-byte film comes before the 30-byte song.
  EXPECT_EQ((*model->leaderboardRows)->front().path, root + "/a/film.mp4");
  EXPECT_EQ((*model->leaderboardRows)->back().breadcrumb, "b");
  EXPECT_EQ(model->leaderboardPublishedKey()->count, 50);

  model->requestLeaderboard(root, 0);
  harness.queue.drain();
  EXPECT_TRUE(model->leaderboardRows->has_value());
  EXPECT_TRUE((*model->leaderboardRows)->empty()) << "a count of 0 ranks nothing";
}

TEST_F(ViewerAggregationsTest, NewerVersionsDuringAJobPublishTheRunningOneThenOnlyTheNewest) {
  model->requestHeatmap(root);
  // Version 1 is already running when 2, 3 and 4 arrive. Each new request displaces the waiter
  // before it, so 4 alone is left waiting.
  for (std::uint64_t version = 2; version <= 4; ++version) {
    model->adoptSnapshot(aggregationTree(), version);
    model->requestHeatmap(root);
  }
  std::vector<std::uint64_t> published;
  auto token = model->heatmapModel.subscribe([&](const std::optional<HeatmapModel>& shown) {
    if (shown) {
      published.push_back(model->heatmapPublishedKey()->indexVersion);
    }
  });
  harness.queue.drain();
  // One completion is the job for version 1 and the other the job for version 4; versions 2 and 3
  // did not run to a result.
  EXPECT_EQ(model->heatmapPipeline.completedCount(), 2);
  EXPECT_EQ(model->heatmapPublishedKey()->indexVersion, 4U);
  ASSERT_TRUE(model->heatmapModel->has_value());
  EXPECT_EQ((*model->heatmapModel)->rows.size(), 2U);
  EXPECT_TRUE(model->cliControl().isVisualizationPublished(VisualizationKind::heatmap, 4));
}

TEST_F(ViewerAggregationsTest, AJobForAFolderLeftBehindIsNotPublished) {
  model->requestLeaderboard(root + "/a", 100);
  model->requestLeaderboard(root + "/b", 100);
  harness.queue.drain();
  // Both jobs were requested but just the one for /b counts as completed, since the result for /a
  // no longer matches the folder asked for.
  EXPECT_EQ(model->leaderboardPipeline.completedCount(), 1);
  EXPECT_EQ(model->leaderboardPublishedKey()->zoomedPath, root + "/b");
  EXPECT_EQ((*model->leaderboardRows)->front().name, "song.mp3");

  model->requestHeatmap(root);
  // The job is already on its way when the pipeline is cancelled, so draining still lets it
  // answer. It must then find no active entry and leave the heatmap empty.
  model->heatmapPipeline.cancel();
  harness.queue.drain();
  EXPECT_FALSE(model->heatmapModel->has_value()) << "a cancelled pipeline's job publishes nothing";
  EXPECT_FALSE(model->heatmapPipeline.active().has_value());
}

TEST_F(ViewerAggregationsTest, ANewScanDropsTheResultsAndAFolderMissingFromTheTreeAggregatesTheRoot) {
  model->requestLeaderboard(root + "/gone", 100);
  model->requestHeatmap(root + "/gone");
  harness.queue.drain();
  // Two rows are the two files of the whole tree, which shows that the unknown folder fell back to
  // the root.
  EXPECT_EQ((*model->leaderboardRows)->size(), 2U);
  EXPECT_EQ((*model->heatmapModel)->rows.size(), 2U);
  // Clears the tree as well as the results, which is why the heatmap request further down starts
  // nothing.
  model->scanStateDidChange();
  EXPECT_FALSE(model->leaderboardRows->has_value());
  EXPECT_FALSE(model->heatmapModel->has_value());
  EXPECT_FALSE(model->heatmapPublishedKey().has_value());
  model->requestHeatmap(root);  // no tree now
  EXPECT_FALSE(model->heatmapPipeline.active().has_value());
}

TEST_F(ViewerAggregationsTest, AgeAndSizeRunsOnlyOnACompletedScanAndAFailureKeepsThePreviousAnalysis) {
  model->requestAgeSizeAnalysis(root);
  EXPECT_FALSE(model->ageSizeAnalysisPipeline.active().has_value()) << "the scan is still running";
  model->scanState = ViewerScanState::complete;
  model->requestAgeSizeAnalysis(root + "/a");
  EXPECT_TRUE(*model->ageSizeAnalysisIsLoading);
  harness.queue.drain();
  EXPECT_FALSE(*model->ageSizeAnalysisIsLoading);
  ASSERT_TRUE(model->ageSizeAnalysis->has_value());
  EXPECT_EQ(*model->ageSizeAnalysisScopePath, root + "/a");

  model->requestAgeSizeAnalysis(root + "/b");
  // The key is copied out because finishing the analysis ends the active entry it is read from.
  const AgeSizeAnalysisKey key = model->ageSizeAnalysisPipeline.active()->key;
  // Plays the job's part by delivering a failure directly, while the real job is still queued.
  model->finishAgeSizeAnalysis(key, std::unexpected(AgeSizeAnalysisError::invalidOutlierLimit));
  EXPECT_EQ(*model->ageSizeAnalysisError, std::string(ViewerViewModel::ageSizeAnalysisFailedText));
  // The scope path must keep naming /a, because the figures still shown belong to that folder and
  // not to the one that failed.
  EXPECT_EQ(*model->ageSizeAnalysisScopePath, root + "/a");
  EXPECT_TRUE(model->ageSizeAnalysis->has_value());
  EXPECT_FALSE(*model->ageSizeAnalysisIsLoading);
  harness.queue.drain();  // the job's own answer now finds its key gone
  EXPECT_EQ(*model->ageSizeAnalysisScopePath, root + "/a");

  model->requestAgeSizeAnalysis(root);
  model->requestAgeSizeAnalysis(root + "/b");
  // The root's entry is still active although /b has been asked for; /b waits until the root's job
  // reports back.
  const AgeSizeAnalysisKey running = model->ageSizeAnalysisPipeline.active()->key;
  model->finishAgeSizeAnalysis(running, std::unexpected(AgeSizeAnalysisError::cancelled));
  EXPECT_FALSE(model->ageSizeAnalysisError->has_value()) << "a cancellation shows no message";
  EXPECT_TRUE(*model->ageSizeAnalysisIsLoading) << "the waiting folder starts";
  harness.queue.drain();
  EXPECT_EQ(*model->ageSizeAnalysisScopePath, root + "/b");

  // A folder the tree lacks gets no figures, where the whole tree's would pass for its own.
  model->requestAgeSizeAnalysis(root + "/gone");
  harness.queue.drain();
  // This differs from the leaderboard and the heatmap, which fall back to the root for a missing
  // folder.
  EXPECT_EQ(*model->ageSizeAnalysisError, std::string(ViewerViewModel::ageSizeAnalysisFailedText));
  EXPECT_EQ(*model->ageSizeAnalysisScopePath, root + "/b");
  EXPECT_FALSE(*model->ageSizeAnalysisIsLoading);
}

TEST_F(ViewerAggregationsTest, AgeAndSizeOfAnotherFolderStopsTheRunningOne) {
  model->scanState = ViewerScanState::complete;
  model->requestAgeSizeAnalysis(root + "/a");
  // A copy of the task handle, kept so that its cancellation can still be read after the pipeline
  // has moved on to another entry.
  const ViewerTask running = *model->ageSizeAnalysisPipeline.task();
  model->requestAgeSizeAnalysis(root + "/a");
  EXPECT_FALSE(running.isCancelled()) << "the same folder again is no new request";
  model->requestAgeSizeAnalysis(root + "/b");
  EXPECT_TRUE(running.isCancelled()) << "its result is for a folder no longer asked for";
  harness.queue.drain();
  EXPECT_EQ(*model->ageSizeAnalysisScopePath, root + "/b");
}

}  // namespace
}  // namespace quorrel
