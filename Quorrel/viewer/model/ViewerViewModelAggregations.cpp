/*
 * Computes the leaderboard, heatmap and age/size figures on a background executor and publishes
 * them on the model. A request builds a key from root path, scope and tree version and submits it
 * to that figure's pipeline; when the pipeline answers Start, a start method posts the work and
 * attaches its task, and a finish method later runs on the main queue. The finish drops a result
 * whose key is no longer active, publishes what still fits, then completes the key, and a Start
 * returned by that completion launches the next job.
 */
#include <chrono>
#include <utility>

#include "Quorrel/viewer/model/ViewerPaths.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/analysis/listing/Query.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {
namespace {

// Runs `compute` off the main queue and hands its result to `finish` on the model, unless the
// job was cancelled or the model is gone by then.
template <class Compute, class Finish>
ViewerTask postAggregationJob(Executor& background, Executor& mainQueue, WeakViewerViewModelRef model,
                              Compute compute, Finish finish) {
  // The task exists before the job is posted, so the closure can carry its token and the caller
  // can cancel through the returned handle.
  ViewerTask task;
  // The main queue is captured by reference and has to outlive the job, while the weak model
  // reference does not keep the model alive.
  background.post([&mainQueue, model, token = task.token(), compute = std::move(compute),
                   finish = std::move(finish)]() mutable {
    auto result = compute(token);
    // A stop that comes after this test no longer holds back `finish`, so the finish methods still
    // ask the pipeline whether their key is active.
    if (token.stop_requested()) {
      return;
    }
    mainQueue.post([model, result = std::move(result), finish = std::move(finish)]() mutable {
      if (auto live = model.lock()) {
        finish(*live, std::move(result));
      }
    });
  });
  return task;
}

// The same place: what the view asked for last and what the job computed differ at most in the
// tree version.
bool aggregationNamesSamePlace(const LeaderboardAggregationKey& requested, const LeaderboardAggregationKey& done) {
  // A job for version 7 and a request for version 8 of the same folder and count match; a count of
  // 50 against 100 does not.
  return requested.rootPath == done.rootPath && requested.zoomedPath == done.zoomedPath && requested.count == done.count;
}
// The key has no count to compare, because every heatmap here is built with the same row and
// column limits.
bool aggregationNamesSamePlace(const HeatmapAggregationKey& requested, const HeatmapAggregationKey& done) {
  return requested.rootPath == done.rootPath && requested.zoomedPath == done.zoomedPath;
}

}  // namespace

Executor& ViewerViewModel::backgroundWork() const {
  return services_.backgroundWork ? *services_.backgroundWork : ComputeExecutor::shared();
}

// Without a snapshot nothing is submitted and the published rows stay. The tree version is part of
// the key, so the same folder in a newer tree counts as a new request.
void ViewerViewModel::requestLeaderboard(const std::string& zoomedPath, std::int64_t count) {
  if (!snapshotRoot->has_value()) {
    return;
  }
  LeaderboardAggregationKey key{*rootPath, zoomedPath, *snapshotIndexVersion, count};
  // The node is looked up now, in the snapshot whose version went into the key, so that job and
  // key speak of the same tree.
  const IndexNode node(findSubtreeNode(**snapshotRoot, *rootPath, zoomedPath));
  auto submission = leaderboardPipeline.submit(key, {key, node, zoomedPath, count}, false);
  if (const auto* start = std::get_if<decltype(leaderboardPipeline)::Start>(&submission)) {
    startLeaderboardAggregation(start->entry.request);
  }
}

// The closure copies the request, because the reference points into the caller's local submission
// or completion, which is gone by the time the job runs.
void ViewerViewModel::startLeaderboardAggregation(const LeaderboardAggregationRequest& request) {
  ViewerTask task = postAggregationJob(
      backgroundWork(), services_.mainQueue, weakRef(),
      [request](std::stop_token) {
        // The stop token is ignored here: once begun, the query runs to its end, and
        // postAggregationJob throws the rows away if a stop was requested meanwhile.
        return LeaderboardRowModel::rows(Query::filesWithPaths(request.root, request.zoomedPath, request.count),
                                         request.zoomedPath, leaderboardBreadcrumbDepth);
      },
      [key = request.key](ViewerViewModel& model, std::vector<LeaderboardRowModel> rows) {
        model.finishLeaderboardAggregation(key, std::move(rows));
      });
  leaderboardPipeline.attachTask(std::move(task), request.key);
}

void ViewerViewModel::finishLeaderboardAggregation(const LeaderboardAggregationKey& key,
                                                   std::vector<LeaderboardRowModel> rows) {
  if (!leaderboardPipeline.isActive(key)) {
    return;
  }
  const std::optional<LeaderboardAggregationKey>& requested = leaderboardPipeline.requestedKey();
  // Rows of an older tree are still published when the latest request names the same place; rows
  // for a folder the view has left are dropped.
  const bool publishes = requested && aggregationNamesSamePlace(*requested, key);
  if (publishes) {
    leaderboardPipeline.recordCompletion(key);
    publishLeaderboard(key, std::move(rows));
  }
  // Called even when nothing was published, since the completion is what can hand back a waiting
  // request to start.
  const auto completion = leaderboardPipeline.complete(key, publishes);
  if (const auto* start = std::get_if<decltype(leaderboardPipeline)::Start>(&completion)) {
    startLeaderboardAggregation(start->entry.request);
  }
}

void ViewerViewModel::requestHeatmap(const std::string& zoomedPath) {
  if (!snapshotRoot->has_value()) {
    return;
  }
  HeatmapAggregationKey key{*rootPath, zoomedPath, *snapshotIndexVersion};
  const IndexNode node(findSubtreeNode(**snapshotRoot, *rootPath, zoomedPath));
  auto submission = heatmapPipeline.submit(key, {key, node, zoomedPath}, false);
  if (const auto* start = std::get_if<decltype(heatmapPipeline)::Start>(&submission)) {
    startHeatmapAggregation(start->entry.request);
  }
}

void ViewerViewModel::startHeatmapAggregation(const HeatmapAggregationRequest& request) {
  ViewerTask task = postAggregationJob(
      backgroundWork(), services_.mainQueue, weakRef(),
      [request](std::stop_token) {
        // A cancelled build also runs to its end here; its size is bounded by the two limits.
        return HeatmapModel::build(request.root, request.zoomedPath, heatmapMaxRows, heatmapMaxColumns);
      },
      [key = request.key](ViewerViewModel& model, HeatmapModel built) {
        model.finishHeatmapAggregation(key, std::move(built));
      });
  heatmapPipeline.attachTask(std::move(task), request.key);
}

void ViewerViewModel::finishHeatmapAggregation(const HeatmapAggregationKey& key, HeatmapModel model) {
  if (!heatmapPipeline.isActive(key)) {
    return;
  }
  const std::optional<HeatmapAggregationKey>& requested = heatmapPipeline.requestedKey();
  const bool publishes = requested && aggregationNamesSamePlace(*requested, key);
  if (publishes) {
    heatmapPipeline.recordCompletion(key);
    // The key is stored ahead of the model, so code that reacts to the new heatmap already finds
    // the key it belongs to.
    heatmapPublishedKey_ = key;
    heatmapModel.set(std::move(model));
    updateRetainedVisualizationDiagnostics();
  }
  const auto completion = heatmapPipeline.complete(key, publishes);
  if (const auto* start = std::get_if<decltype(heatmapPipeline)::Start>(&completion)) {
    startHeatmapAggregation(start->entry.request);
  }
}

// Setting nullopt also forgets the published key, so no key is left naming a heatmap that is gone.
// Setting a model leaves the key as it is.
void ViewerViewModel::setHeatmapModel(std::optional<HeatmapModel> model) {
  if (!model) {
    heatmapPublishedKey_.reset();
  }
  heatmapModel.set(std::move(model));
  updateRetainedVisualizationDiagnostics();
}

void ViewerViewModel::requestAgeSizeAnalysis(const std::string& scopePath) {
  // Age figures need a completed scan. Otherwise the pipeline is cancelled and the loading flag
  // dropped, while figures already published stay.
  if (*scanState != ScanState::complete || !snapshotRoot->has_value()) {
    ageSizeAnalysisPipeline.cancel();
    ageSizeAnalysisIsLoading = false;
    return;
  }
  const Timestamp now = services_.currentDate();
  constexpr auto day = std::chrono::seconds(86'400);
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch());
  // Rounds down to whole days. 90,000 seconds give day 1; one hour before the epoch, -3,600
  // seconds, divides to 0 with a remainder and becomes day -1; exactly -86,400 has no remainder
  // and stays day -1.
  auto days = sinceEpoch / day;
  if (sinceEpoch.count() < 0 && sinceEpoch % day != std::chrono::seconds(0)) {
    --days;  // truncated towards the earlier day, before the epoch too
  }
  // Only the day enters the key, so a repeat later that day for the same scope and tree has an
  // equal key. The request itself carries the exact time for the analysis.
  AgeSizeAnalysisKey key{*rootPath, scopePath, *snapshotIndexVersion, Timestamp(days * day)};
  const std::optional<IndexNodeView> found = findIndexNode(**snapshotRoot, *rootPath, scopePath);
  // The closing predicate picks out an active job for another folder; one for the same folder with
  // an older tree or day does not match.
  auto submission = ageSizeAnalysisPipeline.submit(
      key, {key, found ? std::optional<IndexNode>(IndexNode(*found)) : std::nullopt, now}, false,
      [&key](const auto& active) { return active.key.zoomedPath != key.zoomedPath; });
  if (std::holds_alternative<decltype(ageSizeAnalysisPipeline)::Duplicate>(submission)) {
    return;
  }
  // A duplicate has returned above, so it leaves the error and the loading flag alone. Loading is
  // set even when the job does not start at once.
  ageSizeAnalysisError = std::nullopt;
  ageSizeAnalysisIsLoading = true;
  if (const auto* start = std::get_if<decltype(ageSizeAnalysisPipeline)::Start>(&submission)) {
    startAgeSizeAnalysis(start->entry.request);
  }
}

void ViewerViewModel::clearAgeSizeAnalysis() {
  ageSizeAnalysis = std::nullopt;
  updateRetainedVisualizationDiagnostics();
  ageSizeAnalysisScopePath = std::nullopt;
  ageSizeAnalysisIsLoading = false;
  ageSizeAnalysisError = std::nullopt;
}

// Unlike postAggregationJob, this posts an outcome after a cancellation too, as an error the
// finish can tell from a real failure.
void ViewerViewModel::startAgeSizeAnalysis(const AgeSizeAnalysisRequest& request) {
  ViewerTask task;
  Executor& mainQueue = services_.mainQueue;
  backgroundWork().post([&mainQueue, model = weakRef(), token = task.token(), request] {
    // A folder the tree no longer holds has no figures: the whole tree's under its name would mislead.
    auto result = request.root ? AgeSizeAnalysisCalculator::analyze(
                                     *request.root, request.key.zoomedPath, request.referenceDate,
                                     AgeSizeAnalysisConfiguration{
                                         AgeSizeAnalysisConfiguration::defaultOutlierLimit,
                                         AgeSizeAnalysisConfiguration::defaultCancellationCheckInterval},
                                     [&token] { return token.stop_requested(); })
                               : std::unexpected(AgeSizeAnalysisError::scopeNotFound);
    // A stop may arrive after the calculator's last check, so a finished result is turned into a
    // cancelled one here. An error already present is kept.
    if (result && token.stop_requested()) {
      result = std::unexpected(AgeSizeAnalysisError::cancelled);
    }
    mainQueue.post([model, key = request.key, result = std::move(result)] {
      if (auto live = model.lock()) {
        live->finishAgeSizeAnalysis(key, result);
      }
    });
  });
  ageSizeAnalysisPipeline.attachTask(std::move(task), request.key);
}

void ViewerViewModel::finishAgeSizeAnalysis(const AgeSizeAnalysisKey& key,
                                            const std::expected<AgeSizeAnalysisResult, AgeSizeAnalysisError>& result) {
  if (!ageSizeAnalysisPipeline.isActive(key)) {
    return;
  }
  // A failure keeps the earlier figures and sets only the error text; a cancellation changes
  // neither.
  if (result) {
    ageSizeAnalysisPipeline.recordCompletion(key);
    ageSizeAnalysis = *result;
    updateRetainedVisualizationDiagnostics();
    ageSizeAnalysisScopePath = key.zoomedPath;
    ageSizeAnalysisError = std::nullopt;
  } else if (result.error() != AgeSizeAnalysisError::cancelled) {
    ageSizeAnalysisError = std::string(ageSizeAnalysisFailedText);
  }
  const auto completion = ageSizeAnalysisPipeline.complete(key, true);
  // Loading ends only when the pipeline has nothing further; on Start it stays true through the
  // next job.
  if (std::holds_alternative<decltype(ageSizeAnalysisPipeline)::Finished>(completion)) {
    ageSizeAnalysisIsLoading = false;
  } else if (const auto* start = std::get_if<decltype(ageSizeAnalysisPipeline)::Start>(&completion)) {
    startAgeSizeAnalysis(start->entry.request);
  }
}

}  // namespace quorrel
