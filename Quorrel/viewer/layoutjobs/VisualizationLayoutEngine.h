#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <stop_token>
#include <vector>

#include "Quorrel/diagnostics/ViewerRetainedAllocationEstimate.h"
#include "Quorrel/growth/DeltaTreemapCurrentFact.h"
#include "Quorrel/growth/DeltaTreemapVisibleItem.h"
#include "Quorrel/viewer/model/TreemapRenderCache.h"
#include "Quorrel/viewer/model/ViewerPipelineRequests.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// What lays out and draws a viewer's pictures, on a compute thread, from the immutable subtree a
// request captured. The real one draws with Qt; tests count calls. A treemap job watches `stop`
// and gives nothing once it is requested; the sunburst and icicle are quick enough to run to the
// end. `withoutGrowthFacts` is a render with every Growth fact removed; `retainedAllocations`
// what a render keeps alive, for the viewer's memory estimate. For Growth colouring:
// `deltaTreemapVisibleItems` are a render's real tiles, `allLeavesHaveDeltaFacts` whether each
// carries a fact, and `colourTreemapByGrowth` the render with `facts` on its tiles, drawn again
// under the key that names the starting scan (no new layout).
template <class Engine>
concept VisualizationLayoutEngine =
    KeyedTreemapRender<typename Engine::TreemapRender> &&
    requires(const Engine& engine, const PendingLayoutRequest& treemap, const SunburstPendingRequest& sunburst,
             const IciclePendingRequest& icicle, const IndexNode& subtree,
             const typename Engine::TreemapRender& reused, const typename Engine::SunburstRender& sunburstRender,
             const typename Engine::IcicleRender& icicleRender, std::stop_token stop,
             const DeltaTreemapFacts& facts) {
      { engine.layoutTreemap(treemap, subtree, stop) } -> std::same_as<std::optional<typename Engine::TreemapRender>>;
      { engine.rerasterTreemap(treemap, reused, stop) } -> std::same_as<std::optional<typename Engine::TreemapRender>>;
      { engine.layoutSunburst(sunburst, subtree) } -> std::same_as<typename Engine::SunburstRender>;
      { engine.layoutIcicle(icicle, subtree) } -> std::same_as<typename Engine::IcicleRender>;
      { Engine::withoutGrowthFacts(reused) } -> std::same_as<typename Engine::TreemapRender>;
      { Engine::deltaTreemapVisibleItems(reused) } -> std::same_as<std::vector<DeltaTreemapVisibleItem>>;
      { Engine::allLeavesHaveDeltaFacts(reused) } -> std::same_as<bool>;
      {
        engine.colourTreemapByGrowth(reused, facts, treemap.key, treemap.size, treemap.scale, stop)
      } -> std::same_as<std::optional<typename Engine::TreemapRender>>;
      { Engine::retainedAllocations(reused) } -> std::same_as<std::vector<ViewerRetainedAllocationEstimate>>;
      { Engine::retainedAllocations(sunburstRender) } -> std::same_as<std::vector<ViewerRetainedAllocationEstimate>>;
      { Engine::retainedAllocations(icicleRender) } -> std::same_as<std::vector<ViewerRetainedAllocationEstimate>>;
    };

}  // namespace quorrel
