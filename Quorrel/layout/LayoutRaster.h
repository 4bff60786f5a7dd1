#pragma once

#include <cstdint>

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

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

  // Fills an axis-aligned rectangle (points; the painter scaled by `scale` and otherwise
  // untransformed) in bands of at most 48 pixel rows cut on whole pixels. Qt hands fills taller
  // than about 96 rows to a thread pool, one hand-off per fill, which costs far more than the
  // fill itself for thousands of tall, narrow boxes; bands cut on whole pixels leave no seam.
  static void fillRectInBands(QPainter& painter, const QRectF& rect, const QColor& color, double scale);

  static QColor rgba(double red, double green, double blue, double alpha = 1);
  // The colour's sRGB components, not gamut-mapped, at `alpha`.
  static QColor srgb(const OKLCh& colour, double alpha = 1);
};

}  // namespace quorrel
