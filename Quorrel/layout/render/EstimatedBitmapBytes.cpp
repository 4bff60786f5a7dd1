/*
 * Estimates a picture's memory from whole scan lines, padding included, so it can exceed width
 * times height times the pixel size.
 */
#include "Quorrel/layout/render/EstimatedBitmapBytes.h"

#include "Quorrel/diagnostics/SaturatingCount.h"

namespace quorrel {

std::optional<std::uint64_t> estimatedBitmapBytes(const PointSizedImage& image) {
  if (image.pixels.isNull()) {
    return std::nullopt;
  }
  return saturatingMultiply(static_cast<std::uint64_t>(image.pixels.bytesPerLine()),
                            static_cast<std::uint64_t>(image.pixels.height()));
}

}  // namespace quorrel
