#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Quorrel/diagnostics/ViewerRetainedAllocationEstimate.h"
#include "Quorrel/layout/IcicleLayoutEngine.h"
#include "Quorrel/layout/IcicleLayoutKey.h"
#include "Quorrel/layout/render/PointSizedImage.h"

namespace quorrel {

// What an icicle render keeps alive.
struct IcicleRenderRetainedData {
  ViewerRetainedAllocationEstimate boxes;
  ViewerRetainedAllocationEstimate bitmap;
};

// Everything the icicle view needs from one request: the key it answers, the boxes and the
// picture. An immutable value; any thread.
struct IcicleRender {
  IcicleLayoutKey key;
  std::vector<IcicleLaidOutBox> boxes;
  std::shared_ptr<const PointSizedImage> bitmap;
  IcicleRenderRetainedData retainedData;

  // Lays out the subtree down to `maxDepth` in `rect` (points; at the origin when the boxes feed
  // the picture) and draws it at `scale` in `colorMode` (the key's when none) and the key's theme.
  static IcicleRender render(const IcicleLayoutKey& key, const IndexNode& node, std::string_view path,
                             std::int64_t maxDepth, std::optional<ColorMode> colorMode, const LayoutRect& rect,
                             double scale);
  static IcicleRender make(IcicleLayoutKey key, std::vector<IcicleLaidOutBox> boxes,
                           std::shared_ptr<const PointSizedImage> bitmap);

  // Equal keys and boxes, and the very same picture.
  friend bool operator==(const IcicleRender& a, const IcicleRender& b) {
    return a.key == b.key && a.boxes == b.boxes && a.bitmap == b.bitmap;
  }
};

}  // namespace quorrel
