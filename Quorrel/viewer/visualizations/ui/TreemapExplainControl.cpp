/*
 * Draws a small chip, an icon with an optional title, inside a button that may be much larger. The
 * form chosen through setForm() decides the title, the title decides the chip's size in
 * chipRect(), and paintEvent() draws from both, so measuring and painting cannot disagree.
 */
#include "Quorrel/viewer/visualizations/ui/TreemapExplainControl.h"

#include <QFontMetricsF>
#include <QPainter>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/visualizations/render/TreemapQtTextMetrics.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"

namespace quorrel {
namespace {

constexpr double kExplainIconSide = 12;
constexpr double kExplainIconGap = 4;

// Shared by chipRect() and paintEvent(): text drawn in another font than the one measured would
// not fit the chip.
QFont explainChipFont() { return TreemapQtTextMetrics::font({10, TreemapFont::Weight::semibold}); }

}  // namespace

TreemapExplainControl::TreemapExplainControl(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("viewer.treemap.explain"));
  setCursor(Qt::PointingHandCursor);
  // The tooltip and accessible texts do not depend on the form, so they still explain the button
  // when just the symbol is shown.
  setToolTip(QStringLiteral("Click to open Storage Accounting for an explanation of estimated Other used space."));
  setAccessibleName(QStringLiteral("Explain Other used space"));
  setAccessibleDescription(QStringLiteral("Opens Storage Accounting with evidence and limitations"));
}

void TreemapExplainControl::setForm(TreemapLabelLayout::ExplainChipForm form) {
  if (form_ != form) {
    form_ = form;
    update();
  }
}

QString TreemapExplainControl::title() const {
  switch (form_) {
    case TreemapLabelLayout::ExplainChipForm::titled:
      return QStringLiteral("Explain this space");
    case TreemapLabelLayout::ExplainChipForm::details:
      return QStringLiteral("Details");
    case TreemapLabelLayout::ExplainChipForm::symbolOnly:
      break;
  }
  return {};
}

QRectF TreemapExplainControl::chipRect() const {
  const QFontMetricsF metrics(explainChipFont());
  const QString text = title();
  // Without a title the gap goes too. The symbol alone gives a width of 12 + 0 + 16 = 28, and in a
  // control 200 wide the chip starts at 200 - 8 - 28 = 164.
  const double textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + kExplainIconGap;
  const QSizeF chip(kExplainIconSide + textWidth + 16, std::max(metrics.height(), kExplainIconSide) + 12);
  return {width() - 8 - chip.width(), height() - 8 - chip.height(), chip.width(), chip.height()};
}

void TreemapExplainControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF chip = chipRect();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ViewerWindowColors::material(palette()));
  painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
  // The 8 points on the left are half of the 16 added in chipRect(); the other half remains to the
  // right of the title.
  const QRectF icon(chip.left() + 8, chip.center().y() - kExplainIconSide / 2, kExplainIconSide, kExplainIconSide);
  SymbolIcons::icon("info.circle.fill").paint(&painter, icon.toAlignedRect());
  painter.setFont(explainChipFont());
  painter.setPen(ViewerWindowColors::foreground(palette(), 0.85F));
  painter.drawText(QRectF(icon.right() + kExplainIconGap, chip.top(), chip.right() - icon.right(), chip.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, title());
}

}  // namespace quorrel
