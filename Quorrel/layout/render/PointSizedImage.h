#pragma once

#include <QImage>

namespace quorrel {

// A rendered picture with the size in points it is shown at beside its pixels: 201 pixels may
// stand for 100.25 points at scale 2, which the pixel count alone cannot say. An empty picture
// (drawing failed) has a null image and still its size in points.
struct PointSizedImage {
  QImage pixels;
  double widthPoints = 0;
  double heightPoints = 0;
};

}  // namespace quorrel
