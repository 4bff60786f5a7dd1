#pragma once

#include <optional>
#include <stop_token>
#include <vector>

#include "Quorrel/layout/render/IcicleRender.h"
#include "Quorrel/layout/render/SunburstRender.h"
#include "Quorrel/layout/render/TreemapRender.h"
#include "Quorrel/viewer/layoutjobs/ViewerLayoutRequests.h"
#include "Quorrel/viewer/model/ViewerPipelineRequests.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// The viewer's layout jobs with the real engines and rasterisers: pure functions of the request
// and the captured subtree, run on a compute thread.
struct VisualizationRenderEngine {
  using TreemapRender = quorrel::TreemapRender;
  using SunburstRender = quorrel::SunburstRender;
  using IcicleRender = quorrel::IcicleRender;

  // Layout trees of the sunburst and icicle stop this many levels below the zoomed folder.
  static constexpr std::int64_t kLayoutDepth = 6;

  std::optional<TreemapRender> layoutTreemap(const PendingLayoutRequest& request, const IndexNode& subtree,
                                             std::stop_token stop) const;
  std::optional<TreemapRender> rerasterTreemap(const PendingLayoutRequest& request, const TreemapRender& reused,
                                               std::stop_token stop) const;
  SunburstRender layoutSunburst(const SunburstPendingRequest& request, const IndexNode& subtree) const;
  IcicleRender layoutIcicle(const IciclePendingRequest& request, const IndexNode& subtree) const;
  static TreemapRender withoutGrowthFacts(const TreemapRender& render);
  static std::vector<DeltaTreemapVisibleItem> deltaTreemapVisibleItems(const TreemapRender& render);
  static bool allLeavesHaveDeltaFacts(const TreemapRender& render) { return render.allLeavesHaveDeltaFacts(); }
  std::optional<TreemapRender> colourTreemapByGrowth(
      const TreemapRender& render, const DeltaTreemapFacts& facts,
      const TreemapLayoutKey& key, const ViewerLayoutSize& size, double scale, std::stop_token stop) const;
  static std::vector<ViewerRetainedAllocationEstimate> retainedAllocations(const TreemapRender& render);
  static std::vector<ViewerRetainedAllocationEstimate> retainedAllocations(const SunburstRender& render);
  static std::vector<ViewerRetainedAllocationEstimate> retainedAllocations(const IcicleRender& render);
};

// The requests a viewer window attaches to its model.
using ViewerRenderRequests = ViewerLayoutRequests<VisualizationRenderEngine>;
extern template class ViewerLayoutRequests<VisualizationRenderEngine>;

}  // namespace quorrel
