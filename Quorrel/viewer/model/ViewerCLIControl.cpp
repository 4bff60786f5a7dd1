/*
 * Answers whether a visualisation's result is published for a given tree version, and holds the
 * replies that wait for it. A wait request first makes the model show or warm the kind, then
 * answers at once if the state is already decided, and otherwise stores a waiter with a deadline.
 * A publication, the deadline, a stop or destruction ends the waiter, whichever comes first. The
 * same state checks feed the diagnostics, which change nothing in the model.
 */
#include "Quorrel/viewer/model/ViewerCLIControl.h"

#include <algorithm>
#include <chrono>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

ViewerCLIControl::ViewerCLIControl(ViewerViewModel& model, Executor& mainQueue)
    : model_(model), mainQueue_(mainQueue) {}

// The replies are posted and not called here, so none of them runs while the model is being torn
// down. Each posted closure owns its reply and refers to nothing in this object.
ViewerCLIControl::~ViewerCLIControl() {
  for (auto& [id, waiter] : waiters_) {
    waiter.deadline.cancel();
    mainQueue_.post([finish = std::move(waiter.finish)] { finish(false); });
  }
}

// Versions must be equal, not merely recent enough: a result for version 8 does not satisfy a wait
// for version 7. Leaderboard, heatmap and growth also need the last requested key to be the
// published one, because a request can differ from what is shown while the version stays the same.
bool ViewerCLIControl::isVisualizationPublished(VisualizationKind kind, std::uint64_t version) const {
  switch (kind) {
    case VisualizationKind::treemap:
    case VisualizationKind::sunburst:
    case VisualizationKind::columns: return publishedVisualizationVersion(kind) == version;
    case VisualizationKind::leaderboard:
      // A newer request outstanding means the rows on show are about to be replaced.
      return publishedVisualizationVersion(kind) == version &&
             model_.leaderboardPipeline.requestedKey() == model_.leaderboardPublishedKey();
    case VisualizationKind::heatmap:
      return publishedVisualizationVersion(kind) == version &&
             model_.heatmapPipeline.requestedKey() == model_.heatmapPublishedKey();
    case VisualizationKind::growth:
      // Not while a request for the starting scan runs: its comparison is about to replace this one.
      return publishedVisualizationVersion(kind) == version &&
             model_.growthComparison().growthPipeline().requestedKey() == model_.growthComparison().growthPublishedKey() &&
                 !model_.growthComparison().isLoadingGrowthBaseline();
  }
  return false;
}

// The version of the result now held for the kind, which may be older than the tree shown; empty
// when there is none. The first three kinds carry their key inside the render. The others keep it
// beside the result, so both must be present before the key is read.
std::optional<std::uint64_t> ViewerCLIControl::publishedVisualizationVersion(VisualizationKind kind) const {
  switch (kind) {
    case VisualizationKind::treemap:
      return model_.treemapRender->has_value() ? std::optional((*model_.treemapRender)->key.indexVersion)
                                               : std::nullopt;
    case VisualizationKind::sunburst:
      return model_.sunburstRender->has_value() ? std::optional((*model_.sunburstRender)->key.indexVersion)
                                                : std::nullopt;
    case VisualizationKind::columns:
      return model_.icicleRender->has_value() ? std::optional((*model_.icicleRender)->key.indexVersion) : std::nullopt;
    case VisualizationKind::leaderboard:
      return model_.leaderboardRows->has_value() && model_.leaderboardPublishedKey()
                 ? std::optional(model_.leaderboardPublishedKey()->indexVersion)
                 : std::nullopt;
    case VisualizationKind::heatmap:
      return model_.heatmapModel->has_value() && model_.heatmapPublishedKey()
                 ? std::optional(model_.heatmapPublishedKey()->indexVersion)
                 : std::nullopt;
    case VisualizationKind::growth:
      const ViewerGrowthComparison& growth = model_.growthComparison();
      return growth.growthTab->has_value() && growth.growthPublishedKey()
                 ? std::optional(growth.growthPublishedKey()->indexVersion)
                 : std::nullopt;
  }
  return std::nullopt;
}

bool ViewerCLIControl::isVisualizationPipelineActive(VisualizationKind kind) const {
  switch (kind) {
    case VisualizationKind::treemap: return model_.treemapPipeline.active().has_value();
    case VisualizationKind::sunburst: return model_.sunburstPipeline.active().has_value();
    case VisualizationKind::columns: return model_.iciclePipeline.active().has_value();
    case VisualizationKind::leaderboard: return model_.leaderboardPipeline.active().has_value();
    case VisualizationKind::heatmap: return model_.heatmapPipeline.active().has_value();
    case VisualizationKind::growth:
      // Loading the starting scan comes before the comparison itself, so it counts as activity
      // although the growth pipeline may still be idle.
      return model_.growthComparison().growthPipeline().active().has_value() ||
             model_.growthComparison().isLoadingGrowthBaseline();
  }
  return false;
}

// Wider than isVisualizationPipelineActive: a request that is queued but not yet running counts
// too, because it can still publish and so end a wait.
bool ViewerCLIControl::hasPendingVisualizationWork(VisualizationKind kind) const {
  const auto runsOrWaits = [](const auto& pipeline) { return pipeline.active() || pipeline.pending(); };
  switch (kind) {
    case VisualizationKind::treemap: return runsOrWaits(model_.treemapPipeline);
    case VisualizationKind::sunburst: return runsOrWaits(model_.sunburstPipeline);
    case VisualizationKind::columns: return runsOrWaits(model_.iciclePipeline);
    case VisualizationKind::leaderboard: return runsOrWaits(model_.leaderboardPipeline);
    case VisualizationKind::heatmap: return runsOrWaits(model_.heatmapPipeline);
    case VisualizationKind::growth:
      return model_.growthComparison().isLoadingGrowthBaseline() || runsOrWaits(model_.growthComparison().growthPipeline());
  }
  return false;
}

// Decides in a fixed order: no tree, settled, in flight, then unsupported for columns or not
// published for the rest. With the tree at version 8 and a treemap of version 7, the answer is
// inFlight while the pipeline runs and notPublished once it is idle; both report version 7 but no
// published kind.
ViewerCLIControl::PublicationStatus ViewerCLIControl::publicationState(VisualizationKind kind) const {
  using State = QuorrelCLIViewerPublicationState;
  if (!model_.snapshotRoot->has_value()) {
    return {std::nullopt, std::nullopt, State::unavailable};
  }
  const std::optional<std::uint64_t> version = publishedVisualizationVersion(kind);
  // The dereferenced index version relies on the snapshot check above.
  if (isVisualizationPublished(kind, *model_.snapshotIndexVersion)) {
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

// The order of the checks matters. The kind is shown or requested first, since that is what starts
// the work the later checks look for; the selection therefore changes even when the answer is
// unavailable. Each early answer runs inside this call, before it returns.
void ViewerCLIControl::waitForVisualizationPublication(VisualizationKind kind, Clock::Duration timeout,
                                                       std::function<void(PublicationOutcome)> reply) {
  using State = QuorrelCLIViewerPublicationState;
  if (kind == *model_.navigation().activeVisualization) {
    // The kind is already on show, so selecting it again is replaced by an explicit request for
    // its result at interactive priority.
    if (model_.requests_) {
      model_.requests_->warmVisualization(model_, TreemapRequestPriority::interactive);
    }
  } else {
    model_.navigation().showVisualization(kind);
  }
  if (!model_.snapshotRoot->has_value()) {
    reply({State::unavailable, std::string(noSnapshotText)});
    return;
  }
  // Checked after the request, so a result that is already current is answered without a waiter.
  if (publicationState(kind).state == State::settled) {
    reply({State::settled, std::nullopt});
    return;
  }
  // Columns can be settled by a layout that has already been published, but a missing one is never
  // waited for, even while its pipeline runs.
  if (kind == VisualizationKind::columns) {
    reply({State::unsupported, std::string(columnsUnsupportedText)});
    return;
  }
  // With nothing running or queued, no publication is in sight to end the wait, and the caller
  // would sit until the deadline.
  if (!hasPendingVisualizationWork(kind)) {
    reply({State::unsupported, std::string(noPublicationTaskText)});
    return;
  }
  // The version is fixed now, so a tree that changes during the wait does not move the target. The
  // reply holds the model weakly: a waiter is owned by the model's own part, and a strong
  // reference would keep the model alive. A model that is gone is reported as timed out, like a
  // missed deadline or a stop.
  waitForPublication(kind, *model_.snapshotIndexVersion, timeout,
                     [self = model_.weakRef(), kind, reply = std::move(reply)](bool published) {
                       const std::shared_ptr<ViewerViewModel> model = self.lock();
                       if (!published || !model) {
                         reply({State::timedOut, std::string(publicationTimedOutText)});
                         return;
                       }
                       // Measured against the tree shown now, which may be newer than the one awaited.
                       const State state = model->cliControl().publicationState(kind).state;
                       if (state == State::settled) {
                         reply({State::settled, std::nullopt});
                       } else {
                         reply({state, std::string(publishedSomethingElseText)});
                       }
                     });
}

void ViewerCLIControl::waitForPublication(VisualizationKind kind, std::uint64_t version, Clock::Duration timeout,
                                          std::function<void(bool)> reply) {
  if (isVisualizationPublished(kind, version)) {
    reply(true);
    return;
  }
  // Ids count up from 1 and are not reused, so a deadline that fires late cannot end a newer
  // waiter. The deadline carries only the id and finds the waiter through the model it is given.
  const std::uint64_t id = ++lastWaiterID_;
  ViewerTask deadline =
      model_.afterDelay(timeout, [id](ViewerViewModel& model) { model.cliControl().endWaiter(id, false); });
  waiters_.emplace(id, Waiter{kind, version, std::move(reply), std::move(deadline)});
}

void ViewerCLIControl::resumeSatisfiedWaiters() {
  // Ids are gathered before any waiter ends, because ending one erases it from the map being
  // walked, and its reply may start or end others. An id that has gone by its turn is ignored by
  // endWaiter.
  std::vector<std::uint64_t> satisfied;
  for (const auto& [id, waiter] : waiters_) {
    if (isVisualizationPublished(waiter.kind, waiter.version)) {
      satisfied.push_back(id);
    }
  }
  for (const std::uint64_t id : satisfied) {
    endWaiter(id, true);
  }
}

void ViewerCLIControl::endWaiter(std::uint64_t id, bool published) {
  auto found = waiters_.find(id);
  if (found == waiters_.end()) {
    return;
  }
  // The waiter leaves the map before its reply runs. The reply may therefore start a new wait or
  // end all of them without meeting this entry again, and each waiter is answered once.
  Waiter waiter = std::move(found->second);
  waiters_.erase(found);
  waiter.deadline.cancel();
  waiter.finish(published);
}

void ViewerCLIControl::endAllWaiters() {
  // The replies run over a local map, so a wait started by one of them goes into the emptied
  // member and is not ended by this loop. The clear is needed because a moved-from map has no
  // guaranteed content.
  std::map<std::uint64_t, Waiter> waiters = std::move(waiters_);
  waiters_.clear();
  for (auto& [id, waiter] : waiters) {
    waiter.deadline.cancel();
    waiter.finish(false);
  }
}

ViewerVisualizationRetainedDataDiagnostics ViewerCLIControl::pipelineActivitySnapshot() const {
  // A copy, so filling in the live flags leaves the model's stored figures as they were. The flags
  // cover running work only; queued requests are not shown in them.
  ViewerVisualizationRetainedDataDiagnostics snapshot = model_.retainedVisualizationDiagnostics;
  QuorrelCLIViewerPipelineActivity& activity = snapshot.pipelineActivity;
  activity.treemap = model_.treemapPipeline.active().has_value();
  activity.sunburst = model_.sunburstPipeline.active().has_value();
  activity.columns = model_.iciclePipeline.active().has_value();
  activity.leaderboard = model_.leaderboardPipeline.active().has_value();
  activity.heatmap = model_.heatmapPipeline.active().has_value();
  activity.fileKindStats = model_.fileKinds().fileKindStatsPipeline().active().has_value();
  activity.ageSizeAnalysis = model_.ageSizeAnalysisPipeline.active().has_value();
  activity.fileKindConstituents = model_.fileKinds().fileKindConstituentPipeline().active().has_value();
  activity.investigation = model_.investigation().investigationPipeline().active().has_value();
  activity.growth = model_.growthComparison().growthPipeline().active().has_value() ||
             model_.growthComparison().isLoadingGrowthBaseline();
  activity.deltaTreemap = model_.deltaTreemap().hasDeltaTreemapTask();
  return snapshot;
}

// Gathers redraw timing, pace and publication into one record at the moment of the call. The
// capture time is used only for the presentation part; the elapsed redraw time comes from the
// model's clock.
QuorrelCLIVisualizationDiagnostics ViewerCLIControl::diagnostics(
    Timestamp capturedAt, std::optional<QuorrelCLIViewerPublicationState> stateOverride,
    std::optional<std::string> message) const {
  QuorrelCLIVisualizationDiagnostics diagnostics;
  const std::optional<ViewerVisualizationRequests::RedrawInProgress> redraw =
      model_.requests_ ? model_.requests_->redrawInProgress() : std::nullopt;
  if (redraw) {
    // The start is a reading of the monotonic clock: the time since it is taken on that clock now.
    diagnostics.activeKind = std::string(rawValue(redraw->kind));
    // Clamped at 0 so that the elapsed time is never reported as negative.
    diagnostics.activeElapsedMilliseconds = std::max(
        0.0, std::chrono::duration<double, std::milli>(model_.services_.clock.now() - redraw->startedAt).count());
  }
  if (model_.pacing_.lastVisualizationRedrawKind->has_value()) {
    diagnostics.lastKind = std::string(rawValue(**model_.pacing_.lastVisualizationRedrawKind));
  }
  if (model_.pacing_.lastVisualizationRedrawDuration->has_value()) {
    // Durations are kept in seconds and reported in milliseconds: 0.25 becomes 250. The samples
    // below are converted the same way.
    diagnostics.lastDurationMilliseconds = **model_.pacing_.lastVisualizationRedrawDuration * 1000;
  }
  const WatchVisualizationDiagnostics watch = model_.pacing_.watchVisualizationDiagnostics();
  for (const double seconds : watch.samples) {
    diagnostics.recentDurationMilliseconds.push_back(seconds * 1000);
  }
  diagnostics.requiredSampleCount = watch.requiredSampleCount;
  diagnostics.effectiveUpdateIntervalMilliseconds =
      std::chrono::duration<double, std::milli>(model_.pacing_.heavyFlushInterval()).count();
  // Pending covers both an update still held in the buffer and a flush already scheduled.
  diagnostics.heavyRefreshPending = model_.pacing_.bufferedUpdate().has_value() || model_.pacing_.isFlushPending();

  const ViewerVisualizationRetainedDataDiagnostics retained = pipelineActivitySnapshot();
  diagnostics.presentation = retained.cliPresentationDiagnostics(capturedAt);
  diagnostics.selectedKind = std::string(rawValue(*model_.navigation().activeVisualization));
  const PublicationStatus status = publicationState(*model_.navigation().activeVisualization);
  diagnostics.publishedKind = status.publishedKind;
  diagnostics.publishedVersion = status.publishedVersion;
  // An override replaces the state alone; the published kind and version above still come from the
  // computed status.
  diagnostics.publicationState = stateOverride.value_or(status.state);
  diagnostics.publicationMessage = std::move(message);
  const bool warming = model_.requestBookkeeping.visualizationWarmupTask.has_value();
  diagnostics.backgroundVisualizationWarmupPending = warming;
  // Quiescent needs every source of work to be idle: no heavy refresh, no warm-up, no redraw, and
  // pipeline flags equal to a default-constructed activity. One running pipeline is enough to make
  // it false.
  diagnostics.measurementQuiescent = !diagnostics.heavyRefreshPending && !warming && !redraw &&
                                     retained.pipelineActivity == QuorrelCLIViewerPipelineActivity{};
  return diagnostics;
}

}  // namespace quorrel
