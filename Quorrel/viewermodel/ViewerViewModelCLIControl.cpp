/*
 * Answers the command line about a viewer window: whether a visualization shows the current tree,
 * a wait until it does, and a snapshot of timings, memory and pipeline activity. The version a
 * result was built from is compared with a wanted version, and that verdict drives both the
 * reported state and the waiters. A wait first asks for the visualization, then replies at once or
 * registers a waiter, which ends by a matching result, its deadline or the ending of all waiters.
 */
#include <algorithm>
#include <chrono>

#include "Quorrel/viewermodel/ViewerViewModel.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// True when the result on show was built for exactly `version`. With a result for version 12,
// asking for 12 can give true, while 11 and 13 give false; a missing result matches no version.
bool ViewerViewModel::isVisualizationPublished(VisualizationKind kind, std::uint64_t version) const {
  switch (kind) {
    case VisualizationKind::treemap:
    case VisualizationKind::sunburst:
    case VisualizationKind::columns: return publishedVisualizationVersion(kind) == version;
    case VisualizationKind::leaderboard:
      // A newer request outstanding means the rows on show are about to be replaced.
      return publishedVisualizationVersion(kind) == version &&
             leaderboardPipeline.requestedKey() == leaderboardPublishedKey_;
    case VisualizationKind::heatmap:
      return publishedVisualizationVersion(kind) == version && heatmapPipeline.requestedKey() == heatmapPublishedKey_;
    case VisualizationKind::growth:
      // Not while a request for the starting scan runs: its comparison is about to replace this one.
      return publishedVisualizationVersion(kind) == version && growthPipeline.requestedKey() == growthPublishedKey &&
             !growthBaselineRequestTask;
  }
  return false;
}

// The index version the result on show was built from, which may lag the tree's. Renders carry it
// in their own key; the other three kinds keep the key beside the result, so both must be present.
std::optional<std::uint64_t> ViewerViewModel::publishedVisualizationVersion(VisualizationKind kind) const {
  switch (kind) {
    case VisualizationKind::treemap:
      return treemapRender->has_value() ? std::optional((*treemapRender)->key.indexVersion) : std::nullopt;
    case VisualizationKind::sunburst:
      return sunburstRender->has_value() ? std::optional((*sunburstRender)->key.indexVersion) : std::nullopt;
    case VisualizationKind::columns:
      return icicleRender->has_value() ? std::optional((*icicleRender)->key.indexVersion) : std::nullopt;
    case VisualizationKind::leaderboard:
      return leaderboardRows->has_value() && leaderboardPublishedKey_
                 ? std::optional(leaderboardPublishedKey_->indexVersion)
                 : std::nullopt;
    case VisualizationKind::heatmap:
      return heatmapModel->has_value() && heatmapPublishedKey_ ? std::optional(heatmapPublishedKey_->indexVersion)
                                                               : std::nullopt;
    case VisualizationKind::growth:
      return growthTab->has_value() && growthPublishedKey ? std::optional(growthPublishedKey->indexVersion)
                                                          : std::nullopt;
  }
  return std::nullopt;
}

bool ViewerViewModel::isVisualizationPipelineActive(VisualizationKind kind) const {
  switch (kind) {
    case VisualizationKind::treemap: return treemapPipeline.active().has_value();
    case VisualizationKind::sunburst: return sunburstPipeline.active().has_value();
    case VisualizationKind::columns: return iciclePipeline.active().has_value();
    case VisualizationKind::leaderboard: return leaderboardPipeline.active().has_value();
    case VisualizationKind::heatmap: return heatmapPipeline.active().has_value();
    case VisualizationKind::growth: return growthPipeline.active().has_value() || growthBaselineRequestTask.has_value();
  }
  return false;
}

// Wider than isVisualizationPipelineActive: a request still queued behind the running one counts
// too, because it can yet publish a result.
bool ViewerViewModel::hasPendingVisualizationWork(VisualizationKind kind) const {
  const auto runsOrWaits = [](const auto& pipeline) { return pipeline.active() || pipeline.pending(); };
  switch (kind) {
    case VisualizationKind::treemap: return runsOrWaits(treemapPipeline);
    case VisualizationKind::sunburst: return runsOrWaits(sunburstPipeline);
    case VisualizationKind::columns: return runsOrWaits(iciclePipeline);
    case VisualizationKind::leaderboard: return runsOrWaits(leaderboardPipeline);
    case VisualizationKind::heatmap: return runsOrWaits(heatmapPipeline);
    case VisualizationKind::growth: return growthBaselineRequestTask.has_value() || runsOrWaits(growthPipeline);
  }
  return false;
}

// Compares the result on show with the current tree. For tree version 12, a treemap of version 11
// and its pipeline running, it gives no kind, version 11 and inFlight; once the treemap of 12 is
// on show, it gives the kind, 12 and settled.
ViewerViewModel::CLIPublicationStatus ViewerViewModel::cliPublicationState(VisualizationKind kind) const {
  using State = QuorrelCLIViewerPublicationState;
  if (!snapshotRoot->has_value()) {
    return {std::nullopt, std::nullopt, State::unavailable};
  }
  const std::optional<std::uint64_t> version = publishedVisualizationVersion(kind);
  if (isVisualizationPublished(kind, *snapshotIndexVersion)) {
    return {std::string(rawValue(kind)), version, State::settled};
  }
  State state = State::notPublished;
  if (isVisualizationPipelineActive(kind)) {
    state = State::inFlight;
  } else if (kind == VisualizationKind::columns) {
    state = State::unsupported;
  }
  return {std::nullopt, version, state};
}

// Asks for the visualization, then replies at once where the outcome is already known and
// otherwise through a waiter. `reply` can therefore run before this call returns.
void ViewerViewModel::waitForCLIVisualizationPublication(VisualizationKind kind, Duration timeout,
                                                         std::function<void(CLIPublicationOutcome)> reply) {
  using State = QuorrelCLIViewerPublicationState;
  // The request goes first, even without a tree, so that the pending-work check below sees
  // whatever it queued.
  if (kind == *activeVisualization) {
    if (requests_) {
      requests_->warmVisualization(*this, TreemapRequestPriority::interactive);
    }
  } else {
    showVisualization(kind);
  }
  if (!snapshotRoot->has_value()) {
    reply({State::unavailable, std::string(noSnapshotText)});
    return;
  }
  if (cliPublicationState(kind).state == State::settled) {
    reply({State::settled, std::nullopt});
    return;
  }
  // Columns gets no waiter: unless already settled it is answered here, even while its pipeline
  // runs.
  if (kind == VisualizationKind::columns) {
    reply({State::unsupported, std::string(columnsUnsupportedText)});
    return;
  }
  // With nothing running or queued no result is on its way, and a waiter would just sit until its
  // deadline.
  if (!hasPendingVisualizationWork(kind)) {
    reply({State::unsupported, std::string(noPublicationTaskText)});
    return;
  }
  // The awaited version is fixed now; a tree adopted later does not move it. The callback holds
  // the model weakly, so a waiter does not keep it alive.
  waitForPublication(kind, *snapshotIndexVersion, timeout,
                     [self = weakRef(), kind, reply = std::move(reply)](bool published) {
                       const std::shared_ptr<ViewerViewModel> model = self.lock();
                       // A passed deadline, the ending of all waiters and a model already gone are
                       // all reported as timed out.
                       if (!published || !model) {
                         reply({State::timedOut, std::string(publicationTimedOutText)});
                         return;
                       }
                       // Measured against the tree shown now, which may be newer than the one awaited.
                       const State state = model->cliPublicationState(kind).state;
                       if (state == State::settled) {
                         reply({State::settled, std::nullopt});
                       } else {
                         reply({state, std::string(publishedSomethingElseText)});
                       }
                     });
}

// Replies true once the kind shows exactly `version`, or false when `timeout` passes or all
// waiters are ended. Nothing polls: waiters are tested when
// resumeSatisfiedCLIVisualizationPublicationWaiters runs.
void ViewerViewModel::waitForPublication(VisualizationKind kind, std::uint64_t version, Duration timeout,
                                         std::function<void(bool)> reply) {
  if (isVisualizationPublished(kind, version)) {
    reply(true);
    return;
  }
  const std::uint64_t id = ++lastCLIPublicationWaiterID_;
  ViewerTask deadline =
      afterDelay(timeout, [id](ViewerViewModel& model) { model.endCLIPublicationWaiter(id, false); });
  cliPublicationWaiters_.emplace(id, CLIVisualizationPublicationWaiter{kind, version, std::move(reply),
                                                                       std::move(deadline)});
}

void ViewerViewModel::resumeSatisfiedCLIVisualizationPublicationWaiters() {
  // Ids are collected first, since ending a waiter erases it from the table and runs its reply,
  // which may change the table too; either could invalidate a loop still going over it.
  std::vector<std::uint64_t> satisfied;
  for (const auto& [id, waiter] : cliPublicationWaiters_) {
    if (isVisualizationPublished(waiter.kind, waiter.version)) {
      satisfied.push_back(id);
    }
  }
  for (const std::uint64_t id : satisfied) {
    endCLIPublicationWaiter(id, true);
  }
}

// Ends one waiter by a result or by its deadline, whichever comes first; the later of the two
// finds the id gone and does nothing.
void ViewerViewModel::endCLIPublicationWaiter(std::uint64_t id, bool published) {
  auto found = cliPublicationWaiters_.find(id);
  if (found == cliPublicationWaiters_.end()) {
    return;
  }
  CLIVisualizationPublicationWaiter waiter = std::move(found->second);
  // Erased before its reply runs, so a reply that calls back into the model finds the table
  // without it and cannot finish it twice.
  cliPublicationWaiters_.erase(found);
  waiter.deadline.cancel();
  waiter.finish(published);
}

void ViewerViewModel::endAllCLIPublicationWaiters() {
  // The table is emptied first, so the loop runs over a private map. A waiter that a reply
  // registers meanwhile goes into the emptied table and is not ended by this call.
  std::map<std::uint64_t, CLIVisualizationPublicationWaiter> waiters = std::move(cliPublicationWaiters_);
  cliPublicationWaiters_.clear();
  for (auto& [id, waiter] : waiters) {
    waiter.deadline.cancel();
    waiter.finish(false);
  }
}

// Copies the stored estimate and fills in what runs at this moment, leaving the stored one
// untouched. Requests that merely wait in a pipeline do not count.
ViewerVisualizationRetainedDataDiagnostics ViewerViewModel::pipelineActivitySnapshot() const {
  ViewerVisualizationRetainedDataDiagnostics snapshot = retainedVisualizationDiagnostics;
  QuorrelCLIViewerPipelineActivity& activity = snapshot.pipelineActivity;
  activity.treemap = treemapPipeline.active().has_value();
  activity.sunburst = sunburstPipeline.active().has_value();
  activity.columns = iciclePipeline.active().has_value();
  activity.leaderboard = leaderboardPipeline.active().has_value();
  activity.heatmap = heatmapPipeline.active().has_value();
  activity.fileKindStats = fileKindStatsPipeline.active().has_value();
  activity.ageSizeAnalysis = ageSizeAnalysisPipeline.active().has_value();
  activity.fileKindConstituents = fileKindConstituentPipeline.active().has_value();
  activity.investigation = investigationPipeline.active().has_value();
  activity.growth = growthPipeline.active().has_value() || growthBaselineRequestTask.has_value();
  activity.deltaTreemap = deltaTreemapTask.has_value();
  return snapshot;
}

// `stateOverride` replaces the publication state alone; the published kind and version still come
// from the model as it stands.
QuorrelCLIVisualizationDiagnostics ViewerViewModel::cliViewerDiagnostics(
    Timestamp capturedAt, std::optional<QuorrelCLIViewerPublicationState> stateOverride,
    std::optional<std::string> message) const {
  QuorrelCLIVisualizationDiagnostics diagnostics;
  const std::optional<ViewerVisualizationRequests::RedrawInProgress> redraw =
      requests_ ? requests_->redrawInProgress() : std::nullopt;
  if (redraw) {
    // The start is a reading of the monotonic clock: the time since it is taken on that clock now.
    diagnostics.activeKind = std::string(rawValue(redraw->kind));
    diagnostics.activeElapsedMilliseconds =
        std::max(0.0, std::chrono::duration<double, std::milli>(services_.clock.now() - redraw->startedAt).count());
  }
  if (lastVisualizationRedrawKind->has_value()) {
    diagnostics.lastKind = std::string(rawValue(**lastVisualizationRedrawKind));
  }
  if (lastVisualizationRedrawDuration->has_value()) {
    diagnostics.lastDurationMilliseconds = **lastVisualizationRedrawDuration * 1000;
  }
  const WatchVisualizationDiagnostics watch = watchVisualizationDiagnostics();
  for (const double seconds : watch.samples) {
    diagnostics.recentDurationMilliseconds.push_back(seconds * 1000);
  }
  diagnostics.requiredSampleCount = watch.requiredSampleCount;
  diagnostics.effectiveUpdateIntervalMilliseconds =
      std::chrono::duration<double, std::milli>(heavyFlushInterval()).count();
  diagnostics.heavyRefreshPending = bufferedUpdate.has_value() || pendingFlushTask.has_value();

  const ViewerVisualizationRetainedDataDiagnostics retained = pipelineActivitySnapshot();
  diagnostics.presentation = retained.cliPresentationDiagnostics(capturedAt);
  diagnostics.selectedKind = std::string(rawValue(*activeVisualization));
  const CLIPublicationStatus status = cliPublicationState(*activeVisualization);
  diagnostics.publishedKind = status.publishedKind;
  diagnostics.publishedVersion = status.publishedVersion;
  diagnostics.publicationState = stateOverride.value_or(status.state);
  diagnostics.publicationMessage = std::move(message);
  const bool warming = requestBookkeeping.visualizationWarmupTask.has_value();
  diagnostics.backgroundVisualizationWarmupPending = warming;
  // Quiescent needs all of these idle at once: no buffered update or flush task, no warm-up, no
  // redraw, and activity equal to a default-built record. A growth baseline request running alone
  // is enough to make it false.
  diagnostics.measurementQuiescent = !diagnostics.heavyRefreshPending && !warming && !redraw &&
                                     retained.pipelineActivity == QuorrelCLIViewerPipelineActivity{};
  return diagnostics;
}

}  // namespace quorrel
