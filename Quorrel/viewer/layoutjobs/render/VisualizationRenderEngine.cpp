/*
 * Turns layout requests into finished pictures. A treemap is laid out and then drawn, or an
 * earlier render is drawn again with its tiles kept; the sunburst and icicle take one call each.
 * Treemap jobs get a stop token and return nothing once a stop is seen, while the other two run to
 * their end. No state is kept between calls, so a result depends on the arguments alone.
 */
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"

#include "Quorrel/layout/DeltaTreemapLeaves.h"
#include "Quorrel/layout/TreemapLayoutEngine.h"

namespace quorrel {
namespace {

// The bounds are unscaled: an 800 by 600 view at scale 2 still gives 800 by 600, and the scale is
// passed on beside them.
LayoutRect viewBounds(const ViewerLayoutSize& size) { return {0, 0, size.width, size.height}; }

}  // namespace

// Compiles the template for this engine. The header declares it extern, so without this line its
// users would not link.
template class ViewerLayoutRequests<VisualizationRenderEngine>;

std::optional<TreemapRender> VisualizationRenderEngine::layoutTreemap(const PendingLayoutRequest& request,
                                                                      const IndexNode& subtree,
                                                                      std::stop_token stop) const {
  const LayoutRect bounds = viewBounds(request.size);
  // The layout watches the token itself and has no snapshot to give when it was stopped.
  std::optional<TreemapLayoutSnapshot> snapshot =
      TreemapLayoutEngine::layoutSnapshotStoppable(request.key, subtree, request.key.zoomedPath, bounds, stop);
  if (!snapshot) {
    return std::nullopt;
  }
  TreemapRender render = TreemapRender::drawn(request.key, std::move(*snapshot), bounds, std::nullopt, request.scale);
  // Drawing takes no token, so a stop during it is noticed only here and the drawn render is
  // dropped.
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  return render;
}

std::optional<TreemapRender> VisualizationRenderEngine::rerasterTreemap(const PendingLayoutRequest& request,
                                                                        const TreemapRender& reused,
                                                                        std::stop_token stop) const {
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  // The tiles are those of `reused`, which suits only a request whose key shares its geometry.
  TreemapRender render = reused.redrawn(request.key, viewBounds(request.size), request.scale);
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  return render;
}

SunburstRender VisualizationRenderEngine::layoutSunburst(const SunburstPendingRequest& request,
                                                         const IndexNode& subtree) const {
  return SunburstRender::render(request.key, subtree, request.key.zoomedPath, kLayoutDepth, std::nullopt,
                                viewBounds(request.size), request.scale);
}

IcicleRender VisualizationRenderEngine::layoutIcicle(const IciclePendingRequest& request,
                                                     const IndexNode& subtree) const {
  return IcicleRender::render(request.key, subtree, request.key.zoomedPath, kLayoutDepth, std::nullopt,
                              viewBounds(request.size), request.scale);
}

TreemapRender VisualizationRenderEngine::withoutGrowthFacts(const TreemapRender& render) {
  return render.applyingDeltaTreemapFacts({});
}

std::vector<DeltaTreemapVisibleItem> VisualizationRenderEngine::deltaTreemapVisibleItems(const TreemapRender& render) {
  // Unqualified, the name would find this member instead of the free function.
  return quorrel::deltaTreemapVisibleItems(*render.leaves);
}

std::optional<TreemapRender> VisualizationRenderEngine::colourTreemapByGrowth(
    const TreemapRender& render, const DeltaTreemapFacts& facts,
    const TreemapLayoutKey& key, const ViewerLayoutSize& size, double scale, std::stop_token stop) const {
  // The facts go in before the drawing, because redrawn works from the render it is called on.
  TreemapRender coloured = render.applyingDeltaTreemapFacts(facts);
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  TreemapRender drawn = coloured.redrawn(key, viewBounds(size), scale);
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  return drawn;
}

std::vector<ViewerRetainedAllocationEstimate> VisualizationRenderEngine::retainedAllocations(
    const TreemapRender& render) {
  const TreemapRenderRetainedData& data = render.retainedData;
  std::vector<ViewerRetainedAllocationEstimate> allocations{data.leaves, data.containers, data.legend, data.bitmap};
  // The interaction index is optional, so the list has four or five entries.
  if (data.interactionIndex) {
    allocations.push_back(*data.interactionIndex);
  }
  return allocations;
}

std::vector<ViewerRetainedAllocationEstimate> VisualizationRenderEngine::retainedAllocations(
    const SunburstRender& render) {
  const SunburstRenderRetainedData& data = render.retainedData;
  return {data.slices, data.sliceInfo, data.legend, data.bitmap};
}

std::vector<ViewerRetainedAllocationEstimate> VisualizationRenderEngine::retainedAllocations(
    const IcicleRender& render) {
  return {render.retainedData.boxes, render.retainedData.bitmap};
}

}  // namespace quorrel
