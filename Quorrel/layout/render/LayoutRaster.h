#pragma once

#include <cstdint>
#include <functional>

#include <QColor>
#include <QImage>
#include <QRectF>

#include "Quorrel/layout/OKLCh.h"

namespace quorrel {

// What the treemap, sunburst and icicle rasterisers share. Pure; any thread.
class LayoutRaster {
 public:
  LayoutRaster() = delete;

  // Points times scale, rounded half away from zero; at least 1 (also for sizes that are not
  // finite).
  static std::int64_t pixelLength(double points, double scale) noexcept;
  // A fully transparent 8-bit premultiplied sRGB picture of `width` by `height` pixels; a null
  // image when it is too large to attempt (a gigabyte of pixels, or a side Qt's raster painting
  // does not address), which callers treat as a picture that could not be made.
  static QImage transparentImage(std::int64_t width, std::int64_t height);

  // Runs `paint` on a thread of Qt's global thread pool and waits for it to end (runs it at once
  // when called on one). Qt's raster painting hands each fill taller than about 96 pixel rows to
  // that pool, one hand-off per fill, unless it paints on one of the pool's own threads: for tens
  // of thousands of shapes the hand-offs cost more than the fills. Exceptions reach the caller.
  static void paintOnQtPoolThread(const std::function<void()>& paint);

  static QColor rgba(double red, double green, double blue, double alpha = 1);
  // The colour's sRGB components, not gamut-mapped, at `alpha`.
  static QColor srgb(const OKLCh& colour, double alpha = 1);
};

}  // namespace quorrel
