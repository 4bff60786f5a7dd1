/*
 * Paints a small rounded tile and lays out the button row that shows it. The row function makes
 * the swatch a child of the button, beside two stacked labels, and hands the layout back for the
 * caller to extend. The swatch keeps no state of its own and reads the palette at each paint.
 */
#include "Quorrel/storage/ui/OtherUsedSpaceEvidenceSwatch.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Quorrel/layout/render/TreemapRasterizer.h"
#include "Quorrel/storage/ui/StorageLabel.h"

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
  // Half a point inwards, the 1-point outline falls on whole pixels: at 26 wide its sides are
  // centred on 0.5 and 25.5.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
  painter.save();
  painter.setClipPath(shape);
  TreemapRasterizer::drawUnscannedSpaceTile(dark ? ColorMode::dark : ColorMode::light, painter,
                                            LayoutRect{0, 0, static_cast<double>(width()), static_cast<double>(height())});
  // The clip has to go before the outline is drawn, or the outer half of its stroke would be cut
  // off.
  painter.restore();
  QColor outline = palette().color(QPalette::PlaceholderText);
  outline.setAlphaF(0.75F);
  painter.setPen(QPen(outline, 1));
  painter.drawPath(shape);
}

QHBoxLayout* otherUsedSpaceEvidenceRow(QWidget& button, const QString& title, const QString& detail) {
  // Installs the layout on the button, which must not have one already and which owns the returned
  // row.
  auto* row = new QHBoxLayout(&button);
  row->setContentsMargins(9, 9, 9, 9);
  row->setSpacing(9);
  row->addWidget(new OtherUsedSpaceEvidenceSwatch(&button), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(storageLabel(title, 0.95, QFont::Medium, false, &button));
  texts->addWidget(storageLabel(detail, 0.85, QFont::Normal, true, &button));
  row->addLayout(texts, 1);
  row->addSpacing(12);
  return row;
}

}  // namespace quorrel
