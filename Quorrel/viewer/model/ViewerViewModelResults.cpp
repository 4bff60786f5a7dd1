/*
 * Holds the results the visualizations show and keeps a summary of the data they retain. The
 * setters for renders and leaderboard rows publish the value and then rebuild that summary, as do
 * the methods that fill, clear or prune the treemap cache. A change made to a published result
 * directly, as in `growthBaselineDidChange`, has to be followed by the same rebuild or the summary
 * goes stale.
 */
#include "Quorrel/viewer/model/ViewerViewModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorrel {

void ViewerViewModel::setTreemapRender(std::optional<ViewerTreemapRender> render) {
  treemapRender.set(std::move(render));
  updateRetainedVisualizationDiagnostics();
}

void ViewerViewModel::setSunburstRender(std::optional<ViewerSunburstRender> render) {
  sunburstRender.set(std::move(render));
  updateRetainedVisualizationDiagnostics();
}

void ViewerViewModel::setIcicleRender(std::optional<ViewerIcicleRender> render) {
  icicleRender.set(std::move(render));
  updateRetainedVisualizationDiagnostics();
}

// Dropping the rows also drops their key, so no key is left describing rows that are gone.
void ViewerViewModel::setLeaderboardRows(std::optional<std::vector<LeaderboardRowModel>> rows) {
  if (!rows) {
    leaderboardPublishedKey_.reset();
  }
  leaderboardRows.set(std::move(rows));
  updateRetainedVisualizationDiagnostics();
}

void ViewerViewModel::publishLeaderboard(LeaderboardAggregationKey key, std::vector<LeaderboardRowModel> rows) {
  // The key goes in before the rows are published, and survives the setter because the rows are
  // not null here.
  leaderboardPublishedKey_ = std::move(key);
  setLeaderboardRows(std::move(rows));
}

std::vector<ViewerTreemapRender> ViewerViewModel::storeTreemapRender(const IndexNode& subtree,
                                                                      ViewerTreemapRender render) {
  // The cache hands back the renders it let go, and they are passed on to the caller. The summary
  // is rebuilt before that, from what the cache still holds.
  std::vector<ViewerTreemapRender> released = treemapRenderCache_.store(subtree, std::move(render));
  updateRetainedVisualizationDiagnostics();
  return released;
}

std::optional<ViewerTreemapRender> ViewerViewModel::cachedTreemapRender(const IndexNode& subtree,
                                                                        const TreemapLayoutKey& request) {
  return treemapRenderCache_.lookup(subtree, request);
}

void ViewerViewModel::clearTreemapRenderCache() {
  treemapRenderCache_.clear();
  updateRetainedVisualizationDiagnostics();
}

// Discards what was computed against the old baseline: the running delta treemap, the remembered
// baseline revision, the shown render and the cached growth renders. A treemap in another color
// mode does not depend on the baseline and stays on screen.
void ViewerViewModel::growthBaselineDidChange() {
  deltaTreemap_.cancelDeltaTreemap(DeltaTreemapState{});  // its starting scan is no longer the newest
  requestBookkeeping.lastDeltaTreemapBaselineRevisionID.reset();
  if (treemapRender->has_value() && (*treemapRender)->key.semanticColorMode == SemanticColorMode::growthDelta) {
    treemapRender.set(std::nullopt);
  }
  treemapRenderCache_.removeGrowthRenders();
  updateRetainedVisualizationDiagnostics();
}

// Nine times the measured time, rounded up to a millisecond, but not below `minimum`: 0.5 s
// measured gives 4500 ms, or 5 s if that is the minimum. The cap comes before the integer cast, so
// 10,000 s gives 86,400,000 ms instead of 90,000,000.
ViewerViewModel::Duration ViewerViewModel::visualizationRefreshInterval(Duration minimum, double measuredSeconds) {
  // A negative (or not-a-number) measurement counts as none; one beyond any sensible wait is held
  // at a day rather than overflowing.
  const double milliseconds = measuredSeconds > 0 ? std::ceil(measuredSeconds * 9 * 1000) : 0;
  const auto scaled = std::chrono::milliseconds(static_cast<std::int64_t>(std::min(milliseconds, 86'400'000.0)));
  return std::max(minimum, Duration(scaled));
}

// Counts everything afresh rather than adjusting the last summary, so a missed change is made good
// by the next call.
void ViewerViewModel::updateRetainedVisualizationDiagnostics() {
  ViewerRetainedDataBuilder builder;
  if (treemapRender->has_value()) {
    builder.record((*treemapRender)->retainedAllocations);
  }
  std::uint64_t keyStringBytes = 0;
  for (const auto& entry : treemapRenderCache_.entries()) {
    builder.record(entry.render.retainedAllocations);
    keyStringBytes += entry.key.view.zoomedPath.size() + entry.key.view.semanticBaselineRevisionID.value_or("").size();
  }
  if (const std::size_t entries = treemapRenderCache_.entries().size(); entries > 0) {
    // One list serves as both the table and the use order.
    builder.recordTreemapCacheMetadata(entries, entries, keyStringBytes);
  }
  if (sunburstRender->has_value()) {
    builder.record((*sunburstRender)->retainedAllocations);
  }
  if (icicleRender->has_value()) {
    builder.record((*icicleRender)->retainedAllocations);
  }
  if (leaderboardRows->has_value()) {
    builder.recordLeaderboardRows(**leaderboardRows);
  }
  if (heatmapModel->has_value()) {
    builder.recordHeatmapModel(**heatmapModel);
  }
  if (fileKinds_.fileKindStats->has_value()) {
    builder.recordFileKindStatsRows(**fileKinds_.fileKindStats);
  }
  builder.recordFileKindConstituentRows(*fileKinds_.fileKindConstituentRows);
  if (ageSizeAnalysis->has_value()) {
    builder.recordAgeSizeAnalysis(**ageSizeAnalysis);
  }
  if (const auto& tab = *growthComparison_.growthTab) {
    builder.recordGrowth(tab->growers, tab->shrinkers);
  }
  builder.recordInvestigation(*investigation_.investigationResult, (*investigation_.investigationMatchedPaths)->size(),
                              (*investigation_.investigationContextPaths)->size());
  // The revision rises by one on each call, even if the contents are the same. The waiters come
  // after it, so one that looks at the summary finds the new revision.
  retainedVisualizationDiagnostics = builder.finish(retainedVisualizationDiagnostics.payloadRevision + 1);
  cliControl_.resumeSatisfiedWaiters();
}

}  // namespace quorrel
