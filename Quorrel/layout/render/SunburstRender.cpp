/*
 * Builds the complete value a sunburst view works from and estimates the memory it keeps alive.
 * render insets the view rectangle, lays out the node, rasterises the slices and passes the parts
 * to make. make moves the slices into the hit-test index and measures the finished value last,
 * because the estimate reads the slices back through that index. Running byte totals saturate
 * instead of wrapping.
 */
#include "Quorrel/layout/render/SunburstRender.h"

#include <algorithm>

#include "Quorrel/layout/render/EstimatedBitmapBytes.h"
#include "Quorrel/diagnostics/SaturatingCount.h"
#include "Quorrel/layout/render/SunburstRasterizer.h"

namespace quorrel {

namespace {

// Fixed record sizes of the estimate: a slice, a slice-info record with its map entry, a legend
// entry.
constexpr std::uint64_t kSliceStride = 56;
constexpr std::uint64_t kSliceInfoStride = 80;
constexpr std::uint64_t kLegendStride = 88;

// Points between the outermost ring and the edge of the view.
constexpr double kSunburstEdgeMargin = 6;

ViewerRetainedAllocationEstimate sunburstArrayEstimate(ViewerRetainedComponentKind component, std::uint64_t count,
                                                       std::uint64_t stride, std::uint64_t stringBytes) {
  // A new token for every call, used as both identities, so no two estimates made here count as
  // the same allocation.
  const auto token = std::make_shared<const ViewerRetainedAllocationIdentity>();
  ViewerRetainedAllocationEstimate estimate;
  estimate.identity = token;
  estimate.retainedIdentity = token;
  estimate.component = component;
  estimate.elementCount = count;
  estimate.logicalStringUTF8Bytes = stringBytes;
  // Text plus fixed records: 100 slices with 2000 bytes of ids come to 2000 + 100 * 56 = 7600.
  estimate.estimatedRetainedBytes = saturatingAdd(stringBytes, saturatingMultiply(count, stride));
  estimate.evidence = {ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8};
  return estimate;
}

SunburstRenderRetainedData estimateSunburstRetention(const SunburstRender& render) {
  SunburstRenderRetainedData data;
  std::uint64_t sliceBytes = 0;
  for (const auto& slice : render.slices()) {
    sliceBytes = saturatingAdd(sliceBytes, slice.id.size());
  }
  data.slices =
      sunburstArrayEstimate(ViewerRetainedComponentKind::sunburstSlices, render.slices().size(), kSliceStride, sliceBytes);

  std::uint64_t infoBytes = 0;
  std::uint64_t sharedBytes = 0;
  for (const auto& [path, info] : render.sliceInfoByPath) {
    infoBytes = saturatingAdd(infoBytes, path.size() + info.name.size() + (info.topFolder ? info.topFolder->size() : 0));
    // A negative count is taken as 0, since the cast to unsigned would turn -1 into an enormous
    // size.
    sharedBytes = saturatingAdd(sharedBytes, static_cast<std::uint64_t>(std::max<std::int64_t>(info.sharedCoreStringUTF8Bytes, 0)));
  }
  data.sliceInfo = sunburstArrayEstimate(ViewerRetainedComponentKind::sunburstSliceInfo, render.sliceInfoByPath.size(),
                                         kSliceInfoStride, infoBytes);
  // Shared bytes are capped at the string total, so the shared part cannot exceed the whole.
  data.sliceInfo.sharedCoreStringUTF8Bytes = std::min(infoBytes, sharedBytes);

  std::uint64_t legendBytes = 0;
  for (const auto& entry : render.legendEntries) {
    legendBytes = saturatingAdd(legendBytes, entry.bucketID.size() + entry.label.size() + entry.symbolName.size());
  }
  data.legend = sunburstArrayEstimate(ViewerRetainedComponentKind::sunburstLegend, render.legendEntries.size(),
                                      kLegendStride, legendBytes);

  // The picture's own shared pointer serves as its identity, so two renders holding the same
  // picture report the same one.
  data.bitmap.identity = render.bitmap;
  data.bitmap.component = ViewerRetainedComponentKind::sunburstBitmap;
  data.bitmap.elementCount = 1;
  // With no picture, or no estimate for it, the byte counts read 0 and the evidence drops to
  // countOnly, which tells that 0 apart from a measured size.
  const auto bitmapBytes = render.bitmap ? estimatedBitmapBytes(*render.bitmap) : std::nullopt;
  data.bitmap.knownBitmapBackingBytes = bitmapBytes.value_or(0);
  data.bitmap.estimatedRetainedBytes = bitmapBytes.value_or(0);
  data.bitmap.evidence = {bitmapBytes ? ViewerRetainedEvidence::exactImageBacking : ViewerRetainedEvidence::countOnly};
  return data;
}

}  // namespace

SunburstRender SunburstRender::render(const SunburstLayoutKey& key, const IndexNode& node, std::string_view path,
                                      std::int64_t maxDepth, std::optional<ColorMode> colorMode,
                                      const LayoutRect& rect, double scale) {
  // The rings end a few points inside the view, so that neither the outermost ring's outline nor
  // the 4-point selection stroke over it is cut flat by the view's edge.
  const double margin = std::min(kSunburstEdgeMargin, std::min(rect.width, rect.height) / 8);
  // A 400 by 300 view has a margin of 6 and leaves 388 by 288 for the rings; in a 40 by 24 view
  // the margin shrinks to 24 / 8 = 3. The lower bound of 0 keeps the area from getting a negative
  // size.
  const LayoutRect ringArea{rect.x + margin, rect.y + margin, std::max(rect.width - 2 * margin, 0.0),
                            std::max(rect.height - 2 * margin, 0.0)};
  auto [slices, info] = SunburstLayoutEngine::layout(node, path, maxDepth, ringArea);
  // The margin is the same on opposite sides, so the centre of the full rectangle is also that of
  // the ring area.
  const LayoutPoint center{rect.x + rect.width / 2, rect.y + rect.height / 2};
  // The fields are filled by position, so this list has to follow the member order of Request; two
  // swapped doubles would still compile.
  SunburstRasterizer::Request request{center,
                                      rect.width,
                                      rect.height,
                                      scale,
                                      colorMode.value_or(key.colorMode),
                                      key.colorTheme,
                                      key.semanticColorMode,
                                      key.semanticReferenceTime,
                                      key.semanticAgeHorizonTime,
                                      key.highlightedCategory};
  // Drawing reads the slices and their facts in place, so it has to come before both are moved
  // into make.
  SunburstBitmap bitmap = SunburstRasterizer::renderBitmap(slices, info, request);
  return make(key, std::move(slices), center, std::move(info), std::move(bitmap.legendEntries),
              std::move(bitmap.image));
}

SunburstRender SunburstRender::make(SunburstLayoutKey key, std::vector<SunburstLaidOutSlice> slices,
                                    LayoutPoint origin, SunburstLayoutEngine::SliceInfoMap sliceInfoByPath,
                                    std::vector<SemanticColorDescriptor> legendEntries,
                                    std::shared_ptr<const PointSizedImage> bitmap) {
  SunburstRender render{std::move(key),
                        std::make_shared<const HitTestIndex>(std::move(slices)),
                        origin,
                        std::move(sliceInfoByPath),
                        std::move(legendEntries),
                        std::move(bitmap),
                        {}};
  // Runs on the assembled render, since the arguments have been moved from by now. The retained
  // data is left empty until this point.
  render.retainedData = estimateSunburstRetention(render);
  return render;
}

}  // namespace quorrel
