/*
 * Runs an icicle request from subtree to finished value: lay out the boxes, draw them, then bundle
 * both with the key and an estimate of the memory they hold. `render` ends in `make`, which can
 * also assemble a value from boxes and a picture that already exist.
 */
#include "Quorrel/layout/render/IcicleRender.h"

#include "Quorrel/layout/render/EstimatedBitmapBytes.h"
#include "Quorrel/diagnostics/SaturatingCount.h"
#include "Quorrel/layout/render/IcicleRasterizer.h"

namespace quorrel {

namespace {

constexpr std::uint64_t kBoxStride = 56;

IcicleRenderRetainedData estimateIcicleRetention(const IcicleRender& render) {
  IcicleRenderRetainedData data;
  std::uint64_t pathBytes = 0;
  for (const auto& box : render.boxes) {
    pathBytes = saturatingAdd(pathBytes, box.id.size());
  }
  // The boxes get a new token for each estimate, even when two renders hold equal boxes. The
  // bitmap is identified by its own pointer instead, so renders sharing one picture report the
  // same identity.
  const auto token = std::make_shared<const ViewerRetainedAllocationIdentity>();
  data.boxes.identity = token;
  data.boxes.retainedIdentity = token;
  data.boxes.component = ViewerRetainedComponentKind::icicleBoxes;
  data.boxes.elementCount = render.boxes.size();
  data.boxes.logicalStringUTF8Bytes = pathBytes;
  // Ten boxes with 300 bytes of ids in all count as 300 + 10 * 56 = 860 bytes.
  data.boxes.estimatedRetainedBytes = saturatingAdd(pathBytes, saturatingMultiply(render.boxes.size(), kBoxStride));
  data.boxes.evidence = {ViewerRetainedEvidence::valueStride | ViewerRetainedEvidence::logicalUTF8};

  data.bitmap.identity = render.bitmap;
  data.bitmap.component = ViewerRetainedComponentKind::icicleBitmap;
  data.bitmap.elementCount = 1;
  // A missing picture and one without pixels end alike: 0 bytes, with evidence that claims only a
  // count.
  const auto bitmapBytes = render.bitmap ? estimatedBitmapBytes(*render.bitmap) : std::nullopt;
  data.bitmap.knownBitmapBackingBytes = bitmapBytes.value_or(0);
  data.bitmap.estimatedRetainedBytes = bitmapBytes.value_or(0);
  data.bitmap.evidence = {bitmapBytes ? ViewerRetainedEvidence::exactImageBacking : ViewerRetainedEvidence::countOnly};
  return data;
}

}  // namespace

IcicleRender IcicleRender::render(const IcicleLayoutKey& key, const IndexNode& node, std::string_view path,
                                  std::int64_t maxDepth, std::optional<ColorMode> colorMode, const LayoutRect& rect,
                                  double scale) {
  auto [boxes, info] = IcicleLayoutEngine::layout(node, path, maxDepth, rect);
  auto bitmap = IcicleRasterizer::renderBitmap(boxes, info, colorMode.value_or(key.colorMode), key.colorTheme,
                                               rect.width, rect.height, scale);
  // The boxes are moved only now because the drawing above reads them; `info` is needed just for
  // the drawing and is dropped.
  return make(key, std::move(boxes), std::move(bitmap));
}

IcicleRender IcicleRender::make(IcicleLayoutKey key, std::vector<IcicleLaidOutBox> boxes,
                                std::shared_ptr<const PointSizedImage> bitmap) {
  IcicleRender render{std::move(key), std::move(boxes), std::move(bitmap), {}};
  // Estimated after the moves, from the members the render really holds.
  render.retainedData = estimateIcicleRetention(render);
  return render;
}

}  // namespace quorrel
