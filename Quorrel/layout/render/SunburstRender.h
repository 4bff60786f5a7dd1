#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Quorrel/diagnostics/ViewerRetainedAllocationEstimate.h"
#include "Quorrel/layout/render/PointSizedImage.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"
#include "Quorrel/layout/SunburstLayoutEngine.h"
#include "Quorrel/layout/SunburstLayoutKey.h"

namespace quorrel {

// What a sunburst render keeps alive, part by part.
struct SunburstRenderRetainedData {
  ViewerRetainedAllocationEstimate slices;
  ViewerRetainedAllocationEstimate sliceInfo;
  ViewerRetainedAllocationEstimate legend;
  ViewerRetainedAllocationEstimate bitmap;
};

// Everything the sunburst view needs from one request: the key it answers, the slices around
// `origin`, each item's facts, the picture and its legend, and the slices' hit-test index (built
// with the render, off the main queue). An immutable value; any thread.
struct SunburstRender {
  using HitTestIndex = SunburstLayout::HitTestIndex<SunburstLaidOutSlice>;

  SunburstLayoutKey key;
  std::shared_ptr<const HitTestIndex> sliceIndex;  // owns the slices, in layout order
  LayoutPoint origin;
  SunburstLayoutEngine::SliceInfoMap sliceInfoByPath;
  std::vector<SemanticColorDescriptor> legendEntries;
  std::shared_ptr<const PointSizedImage> bitmap;
  SunburstRenderRetainedData retainedData;

  std::span<const SunburstLaidOutSlice> slices() const {
    return sliceIndex ? std::span<const SunburstLaidOutSlice>(sliceIndex->slices()) : std::span<const SunburstLaidOutSlice>();
  }

  // Lays out the subtree down to `maxDepth` in `rect` (points), draws it around the rectangle's
  // centre at `scale` in `colorMode` (the key's when none) and the key's colours.
  static SunburstRender render(const SunburstLayoutKey& key, const IndexNode& node, std::string_view path,
                               std::int64_t maxDepth, std::optional<ColorMode> colorMode, const LayoutRect& rect,
                               double scale);
  static SunburstRender make(SunburstLayoutKey key, std::vector<SunburstLaidOutSlice> slices, LayoutPoint origin,
                             SunburstLayoutEngine::SliceInfoMap sliceInfoByPath,
                             std::vector<SemanticColorDescriptor> legendEntries,
                             std::shared_ptr<const PointSizedImage> bitmap);

  // The slice under `point` (the later one on a shared border); none for non-finite points.
  const SunburstLaidOutSlice* hitTest(LayoutPoint point) const {
    return sliceIndex ? sliceIndex->hitTest(point, origin) : nullptr;
  }

  // Equal keys, origins, slices, facts and legends, and the very same picture.
  friend bool operator==(const SunburstRender& a, const SunburstRender& b) {
    return a.key == b.key && a.origin.x == b.origin.x && a.origin.y == b.origin.y && std::ranges::equal(a.slices(), b.slices()) &&
           a.sliceInfoByPath == b.sliceInfoByPath && a.legendEntries == b.legendEntries && a.bitmap == b.bitmap;
  }
};

}  // namespace quorrel
