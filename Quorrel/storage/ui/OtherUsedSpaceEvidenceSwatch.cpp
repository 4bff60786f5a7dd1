#include "Quorrel/storage/ui/OtherUsedSpaceEvidenceSwatch.h"

#include <QPainter>
#include <QPainterPath>

#include "Quorrel/layout/render/TreemapRasterizer.h"

namespace quorrel {

OtherUsedSpaceEvidenceSwatch::OtherUsedSpaceEvidenceSwatch(QWidget* parent) : QWidget(parent) {
  setFixedSize(26, 20);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

void OtherUsedSpaceEvidenceSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
  painter.save();
  painter.setClipPath(shape);
  TreemapRasterizer::drawUnscannedSpaceTile(dark ? ColorMode::dark : ColorMode::light, painter,
                                            LayoutRect{0, 0, static_cast<double>(width()), static_cast<double>(height())});
  painter.restore();
  QColor outline = palette().color(QPalette::PlaceholderText);
  outline.setAlphaF(0.75F);
  painter.setPen(QPen(outline, 1));
  painter.drawPath(shape);
}

}  // namespace quorrel
