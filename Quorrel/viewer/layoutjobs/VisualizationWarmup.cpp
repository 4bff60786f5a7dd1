/*
 * Runs a chain of delayed steps, each asking for one visualisation that has no result for the tree
 * shown. schedule starts the wait, runStep picks a kind and requests it, whenJobEnds hands over to
 * finishStep, and that records the outcome and calls schedule again until nextKind has nothing
 * left. The task handle in the request bookkeeping guards against a second chain, so a step that
 * ends has to reset it before scheduling the next.
 */
#include "Quorrel/viewer/layoutjobs/VisualizationWarmup.h"

#include <chrono>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {
namespace {

// The sunburst draws these colourings; any other is asked for by file kind.
SemanticColorMode sunburstSemanticMode(SemanticColorMode mode) {
  switch (mode) {
    case SemanticColorMode::fileKind:
    case SemanticColorMode::topFolder:
    case SemanticColorMode::hierarchyDepth:
    case SemanticColorMode::modifiedAge: return mode;
    case SemanticColorMode::growthDelta:
    case SemanticColorMode::recentWatchActivity: return SemanticColorMode::fileKind;
  }
  return SemanticColorMode::fileKind;
}

template <class Handle>
bool renderIsOfVersion(const std::optional<Handle>& handle, std::uint64_t version) {
  return handle && handle->key.indexVersion == version;
}

template <class Key>
bool keyIsOfVersion(const std::optional<Key>& key, std::uint64_t version) {
  return key && key->indexVersion == version;
}

}  // namespace

void VisualizationWarmup::schedule() {
  ViewerViewModel::RequestBookkeeping& book = model_.requestBookkeeping;
  // nextKind(false) only looks ahead. The turn must not move on yet, because the wait may still be
  // cancelled or end in another wait.
  if (book.visualizationWarmupTask || !context || !model_.snapshotRoot->has_value() || !nextKind(false)) {
    return;
  }
  const ViewerViewModel::Duration delay =
      ViewerViewModel::visualizationRefreshInterval(model_.pacing().flushInterval(), book.lastVisualizationWarmupDuration);
  book.visualizationWarmupTask = model_.afterDelay(delay, [this](ViewerViewModel&) { runStep(); });
}

void VisualizationWarmup::cancel() {
  std::optional<ViewerTask>& task = model_.requestBookkeeping.visualizationWarmupTask;
  if (task) {
    task->cancel();
    task.reset();
  }
}

void VisualizationWarmup::runStep() {
  ViewerViewModel::RequestBookkeeping& book = model_.requestBookkeeping;
  // Another job is running, so this step waits anew. The handle has to be reset first, since
  // schedule returns at once while one is set.
  if (isWorkRunning()) {
    book.visualizationWarmupTask.reset();
    schedule();
    return;
  }
  // The choice is made afresh, now moving the turn on: the tab, the tree or the results may have
  // changed during the wait.
  const std::optional<VisualizationKind> kind = nextKind(true);
  if (!kind) {
    book.visualizationWarmupTask.reset();
    return;
  }
  // Taken before the request, so the result is judged against the version current when it was
  // asked for, even if the tree moves on meanwhile.
  const std::uint64_t version = *model_.snapshotIndexVersion;
  const Clock::TimePoint start = clock_.now();
  warm(*kind);
  // The callback holds the handle of its own step, because cancel empties the one in the
  // bookkeeping and a later schedule may put another there. A cancelled step thus ends here and
  // cannot reset the handle of its successor.
  whenJobEnds(*kind, [this, kind = *kind, version, start, step = book.visualizationWarmupTask] {
    if (step && !step->isCancelled()) {
      finishStep(kind, version, start);
    }
  });
}

void VisualizationWarmup::finishStep(VisualizationKind kind, std::uint64_t version, Clock::TimePoint start) {
  ViewerViewModel::RequestBookkeeping& book = model_.requestBookkeeping;
  // Kept whether or not the kind became warm, since the next wait depends on how long this step
  // took.
  book.lastVisualizationWarmupDuration = std::chrono::duration<double>(clock_.now() - start).count();
  // A job can end without a result of this version; the step is then not counted, but the chain
  // still goes on.
  if (isWarm(kind, version)) {
    book.visualizationWarmupVersions[kind] = version;
    ++book.completedVisualizationWarmupCount;
    book.visualizationWarmupKindsForTesting.push_back(kind);
  }
  book.visualizationWarmupTask.reset();
  schedule();
}

void VisualizationWarmup::whenJobEnds(VisualizationKind kind, std::function<void()> then) {
  // The step goes on in a task of its own: a pipeline tells of its job's end from inside its
  // completion, where nothing may be submitted to it.
  auto resume = [&mainQueue = mainQueue_, model = model_.weakRef(), then = std::move(then)] {
    // `then` reaches the model through bare references, so it runs only if the model is still
    // there when the posted task gets its turn. The queue itself is held by reference and must
    // outlive the job.
    mainQueue.post([model, then] {
      if (model.lock()) {
        then();
      }
    });
  };
  switch (kind) {
    case VisualizationKind::treemap: model_.treemapPipeline.whenActiveEnds(std::move(resume)); return;
    case VisualizationKind::sunburst: model_.sunburstPipeline.whenActiveEnds(std::move(resume)); return;
    case VisualizationKind::leaderboard: model_.leaderboardPipeline.whenActiveEnds(std::move(resume)); return;
    case VisualizationKind::heatmap: model_.heatmapPipeline.whenActiveEnds(std::move(resume)); return;
    case VisualizationKind::growth:
      // A starting-scan load in flight has no end to wait for here; the busy test holds the next
      // step back until it is done.
      if (model_.growthComparison().isLoadingGrowthBaseline()) {
        resume();
      } else {
        model_.growthComparison().whenGrowthAggregationEnds(std::move(resume));
      }
      return;
    // Columns have no job to wait for; resume still posts, so `then` never runs inside this call.
    case VisualizationKind::columns: resume(); return;
  }
}

std::optional<VisualizationKind> VisualizationWarmup::nextKind(bool advancingCursor) {
  const bool heatmap = SettingsStore::heatmapVisualizationEnabled(*settings_);
  const bool complete = *model_.scanState == ViewerScanState::complete;
  const std::uint64_t version = *model_.snapshotIndexVersion;
  // Warmth is tested against the version read above, so one choice does not mix two versions of
  // the tree.
  return model_.requestBookkeeping.visualizationWarmupPolicy.next(
      VisualizationWarmupPolicy::order(heatmap, complete), *model_.navigation().activeVisualization,
      [this, version](VisualizationKind kind) { return isWarm(kind, version); }, advancingCursor);
}

// Only the index version of a result is compared. A treemap of the right version but another size,
// colouring or zoomed folder still counts as warm.
bool VisualizationWarmup::isWarm(VisualizationKind kind, std::uint64_t indexVersion) const {
  using Availability = GrowthBaselineAvailability::State;
  switch (kind) {
    case VisualizationKind::treemap: return renderIsOfVersion(*model_.treemapRender, indexVersion);
    case VisualizationKind::sunburst: return renderIsOfVersion(*model_.sunburstRender, indexVersion);
    case VisualizationKind::leaderboard:
      return model_.leaderboardRows->has_value() && keyIsOfVersion(model_.leaderboardPublishedKey(), indexVersion);
    case VisualizationKind::columns: return true;
    case VisualizationKind::heatmap:
      return model_.heatmapModel->has_value() && keyIsOfVersion(model_.heatmapPublishedKey(), indexVersion);
    case VisualizationKind::growth: {
      if (model_.growthComparison().growthTab->has_value() && keyIsOfVersion(model_.growthComparison().growthPublishedKey(), indexVersion)) {
        return true;
      }
      // Without a baseline, or with one that failed to load, there is nothing to compare. Calling
      // growth warm keeps the chain from coming back to it.
      const Availability state = model_.growthBaseline().growthBaselineAvailability->state;
      return state == Availability::absent || state == Availability::failed;
    }
  }
  return true;
}

bool VisualizationWarmup::isWorkRunning() const {
  return model_.treemapPipeline.active() || model_.sunburstPipeline.active() || model_.leaderboardPipeline.active() ||
         model_.heatmapPipeline.active() || model_.growthComparison().growthPipeline().active() || model_.growthComparison().isLoadingGrowthBaseline();
}

void VisualizationWarmup::warm(VisualizationKind kind) {
  if (!context) {
    return;
  }
  // A reference is enough here: the requests below go out at warm-up priority, which leaves the
  // context as it is.
  const VisualizationWarmupContext& shown = *context;
  const std::string zoomedPath = *model_.navigation().treemapZoomedPath;
  switch (kind) {
    case VisualizationKind::treemap:
      layouts_.treemap(shown.coloring, TreemapRequestPriority::warmup, shown.size.width, shown.size.height,
                       shown.scale);
      return;
    case VisualizationKind::sunburst:
      requestSunburst(TreemapRequestPriority::warmup);
      return;
    case VisualizationKind::leaderboard:
      // The leaderboard, heatmap and growth requests take the zoomed path but no size or
      // colouring; those matter only to the two pictures above.
      model_.requestLeaderboard(zoomedPath, SettingsStore::leaderboardCount(*settings_));
      return;
    case VisualizationKind::columns: return;
    case VisualizationKind::heatmap: model_.requestHeatmap(zoomedPath); return;
    case VisualizationKind::growth:
      // Before the scan is complete no aggregation is requested, so the step ends without having
      // started a growth job.
      if (*model_.scanState == ViewerScanState::complete) {
        model_.growthComparison().requestGrowthAggregation(zoomedPath);
      }
      return;
  }
}

// Differs from warm in two ways: growth is requested whatever the scan state, and a missing
// context holds back only the treemap and sunburst, while the others are still refreshed.
void VisualizationWarmup::refreshActiveVisualization(TreemapRequestPriority priority) {
  if (!model_.snapshotRoot->has_value()) {
    return;
  }
  const std::string zoomedPath = *model_.navigation().treemapZoomedPath;
  switch (*model_.navigation().activeVisualization) {
    case VisualizationKind::treemap:
      if (context) {
        layouts_.treemap(context->coloring, priority, context->size.width, context->size.height, context->scale);
      }
      return;
    case VisualizationKind::sunburst: requestSunburst(priority); return;
    case VisualizationKind::leaderboard:
      model_.requestLeaderboard(zoomedPath, SettingsStore::leaderboardCount(*settings_));
      return;
    case VisualizationKind::columns: return;
    case VisualizationKind::heatmap: model_.requestHeatmap(zoomedPath); return;
    case VisualizationKind::growth: model_.growthComparison().requestGrowthAggregation(zoomedPath); return;
  }
}

void VisualizationWarmup::requestSunburst(TreemapRequestPriority priority) {
  // A width or height of 0 or less leaves no area to draw, so no request is made.
  if (!context || !model_.snapshotRoot->has_value() || context->size.width <= 0 || context->size.height <= 0) {
    return;
  }
  // Copied: a request that is no warm-up records its own parameters as the context.
  const VisualizationWarmupContext shown = *context;
  VisualizationColoring coloring = shown.coloring;
  coloring.semanticColorMode = sunburstSemanticMode(coloring.semanticColorMode);
  layouts_.sunburst(coloring, priority, shown.size.width, shown.size.height, shown.scale);
}
}  // namespace quorrel
