/*
 * Lays the icon previews out in a row of equal columns, with sizes in points, and draws them on an
 * image scaled to pixels. It measures first, then makes the sheet, then draws; one unreadable icon
 * fails the whole sheet.
 */
#include "tools/quorrel-ui-shot/IconPreviewSheet.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "Quorrel/appicon/render/DockIconRenderer.h"

namespace quorrel {

std::expected<QImage, std::string> renderIconPreviewSheet(int side, double scale) {
  constexpr int kMargin = 16;
  const QFontMetrics metrics(QApplication::font());
  // The widest name or the icon, whichever is wider, sets the width of every column.
  int cell = side;
  for (const DockIconBackground background : allCases<DockIconBackground>()) {
    cell = std::max(cell, metrics.horizontalAdvance(QString::fromUtf8(displayName(background))));
  }
  const auto backgrounds = allCases<DockIconBackground>();
  // With three columns of 80 points this is 16 + 3 * (80 + 16) = 304 points, or 456 pixels at
  // scale 1.5.
  const int width = kMargin + static_cast<int>(backgrounds.size()) * (cell + kMargin);
  const int height = kMargin + side + kMargin / 2 + metrics.height() + kMargin;
  QImage sheet(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(height * scale)),
               QImage::Format_ARGB32_Premultiplied);
  if (sheet.isNull()) {
    return std::unexpected("a sheet of that size is too large to draw");
  }
  // Set before the painter starts, so that the drawing below can use points.
  sheet.setDevicePixelRatio(scale);
  sheet.fill(QApplication::palette().color(QPalette::Window));

  DockIconRenderer renderer;
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(QApplication::palette().color(QPalette::WindowText));
  int left = kMargin;
  for (const DockIconBackground background : backgrounds) {
    // Asked for in pixels: 64 points at scale 1.5 give a 96 pixel preview, which fills its
    // rectangle without being stretched.
    const auto preview =
        renderer.previewImage(background, static_cast<int>(std::lround(side * scale)), kBundledAppIconFolder);
    if (!preview) {
      return std::unexpected("the built-in app icon could not be read");
    }
    const int iconLeft = left + (cell - side) / 2;
    painter.drawImage(QRect(iconLeft, kMargin, side, side), *preview);
    painter.drawText(QRect(left, kMargin + side + kMargin / 2, cell, metrics.height()), Qt::AlignHCenter,
                     QString::fromUtf8(displayName(background)));
    left += cell + kMargin;
  }
  return sheet;
}

}  // namespace quorrel
