#include "Quorrel/layout/render/RectFiller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <QPainter>

#include "Quorrel/layout/render/LayoutRaster.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// A picture half transparent, half covered by a translucent wash, so that fills land on both.
QImage rectFillerBackground() {
  QImage image = LayoutRaster::transparentImage(120, 90);
  QPainter painter(&image);
  painter.fillRect(QRect(0, 45, 120, 45), LayoutRaster::rgba(0.9, 0.3, 0.1, 0.5));
  return image;
}

QImage paintedByPainter(const std::function<void(QPainter&)>& paint) {
  QImage image = rectFillerBackground();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(2, 2);
  paint(painter);
  return image;
}

QImage paintedByFiller(const std::function<void(RectFiller&)>& paint) {
  QImage image = rectFillerBackground();
  RectFiller filler(image, 2);
  paint(filler);
  return image;
}

// The largest difference of any component of any pixel, leaving out the pixels less than
// `cornerReach` from a corner of `corners` (points).
int largestDifference(const QImage& a, const QImage& b, const QRectF& corners = {}, double cornerReach = 0) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const bool nearCorner = !corners.isEmpty() &&
                              (std::abs(x - 2 * corners.left()) < cornerReach ||
                               std::abs(x - 2 * corners.right()) < cornerReach) &&
                              (std::abs(y - 2 * corners.top()) < cornerReach ||
                               std::abs(y - 2 * corners.bottom()) < cornerReach);
      if (nearCorner) {
        continue;
      }
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
      }
    }
  }
  return largest;
}

TEST(RectFillerTest, FillsMatchThePaintersAntialiasedFills) {
  ensureOffscreenApplication();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    QRectF rect;
    QColor color;
  };
  const std::vector<Case> cases{
      {{3.3, 1.7, 20.45, 40.6}, LayoutRaster::rgba(0.2, 0.5, 0.8, 0.4)},   // translucent, fractional edges
      {{5, 5, 30, 30}, LayoutRaster::rgba(0.1, 0.7, 0.3)},                  // opaque, on whole pixels
      {{10.1, 2.2, 0.13, 40}, LayoutRaster::rgba(0, 0, 0, 0.28)},           // narrower than a pixel
      {{20.6, 30.3, 0.2, 0.15}, LayoutRaster::rgba(0.9, 0.9, 0.2)},         // inside one pixel
      {{-10.25, 40.4, 100, 30}, LayoutRaster::rgba(0.3, 0.3, 0.9, 0.7)},    // beyond the picture's edges
      {{70, 10, -5, 10}, LayoutRaster::rgba(0.3, 0.3, 0.9)},                // negative width: nothing
      {{nan, 10, 5, 10}, LayoutRaster::rgba(0.3, 0.3, 0.9)}};               // not a number: nothing
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x"
                                      << c.rect.height());
    const QImage expected = paintedByPainter([&](QPainter& painter) {
      if (c.rect.width() > 0 && !std::isnan(c.rect.x())) {
        painter.fillRect(c.rect, c.color);
      }
    });
    const QImage actual = paintedByFiller([&](RectFiller& filler) { filler.fill(c.rect, c.color.rgba()); });
    EXPECT_LE(largestDifference(expected, actual), 1);
  }
}

TEST(RectFillerTest, OutlinesMatchThePaintersStrokesAwayFromTheCorners) {
  ensureOffscreenApplication();
  struct Case {
    QRectF rect;
    double width;
  };
  // The painter joins a stroke's sides at the corners in a way of its own, where the strips meet
  // square: corner pixels may differ, the sides may not. (Where a box is
  // narrower than its stroke, the painter counts the overlap of the two sides twice within a
  // pixel; the strips cover the box once, as the fill test shows.)
  const std::vector<Case> cases{{{4.3, 3.6, 40.2, 30.7}, 0.5}, {{10, 10, 25, 20}, 1.5}, {{30.2, 5.1, 2.4, 25}, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.width() << " wide, stroke " << c.width);
    const QColor color = LayoutRaster::rgba(0, 0, 0, 0.28);
    const QImage expected = paintedByPainter([&](QPainter& painter) {
      painter.setPen(QPen(color, c.width));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(c.rect);
    });
    const QImage actual = paintedByFiller([&](RectFiller& filler) { filler.outline(c.rect, color.rgba(), c.width); });
    const double half = c.width / 2;
    EXPECT_LE(largestDifference(expected, actual, c.rect.adjusted(-half, -half, half, half), 4 * c.width + 1), 2);
  }
}

}  // namespace
}  // namespace quorrel
