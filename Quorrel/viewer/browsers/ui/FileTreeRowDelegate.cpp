/*
 * Paints a file row from both ends inwards: the symbol moves the left edge, then the size, chevron
 * and badges move the right edge, and the name gets what lies between. The row comes from the item
 * model, while selection, focus and sizes are asked of the look's callbacks at each paint. Nothing
 * is kept between paints, so a repaint is enough to show a change in any of them.
 */
#include "Quorrel/viewer/browsers/ui/FileTreeRowDelegate.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <vector>

#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/browsers/FileTreeRowTexts.h"
#include "Quorrel/viewer/browsers/ui/FileTreeRowItemModel.h"

namespace quorrel {
namespace {

constexpr double fileTreeRowPadding = 10;
constexpr double fileTreeIconSide = 14;

QColor fileTreeSecondary(const QPalette& palette) {
  QColor color = palette.color(QPalette::Text);
  color.setAlphaF(0.6);
  return color;
}

// The kind's symbol: the theme's folder and document, a link drawn as an arrow out of a box.
void paintFileTreeKindSymbol(QPainter& painter, NodeKind kind, const QRectF& box, const QPalette& palette) {
  if (kind != NodeKind::symlink) {
    SymbolIcons::icon(fileTreeKindSymbol(kind)).paint(&painter, box.toAlignedRect());
    return;
  }
  painter.save();
  painter.setPen(QPen(fileTreeSecondary(palette), 1.2));
  painter.setBrush(Qt::NoBrush);
  // In the 14-pixel box this leaves an 11-pixel square. The arrow runs from its centre to a point
  // 2 pixels inside the top right corner, and each stroke of its head is 3.5 pixels long.
  const QRectF square = box.adjusted(1.5, 1.5, -1.5, -1.5);
  painter.drawRoundedRect(square, 2, 2);
  painter.drawLine(square.center(), QPointF(square.right() - 2, square.top() + 2));
  painter.drawLine(QPointF(square.right() - 2, square.top() + 2), QPointF(square.right() - 5.5, square.top() + 2));
  painter.drawLine(QPointF(square.right() - 2, square.top() + 2), QPointF(square.right() - 2, square.top() + 5.5));
  painter.restore();
}

}  // namespace

double paintFileTreeBadge(QPainter& painter, const QString& text, double right, double centreY, const QPalette& palette) {
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setWeight(QFont::DemiBold);
  const QFontMetricsF metrics(font);
  // The 12 extra pixels leave 6 on each side of the text. Text 40 wide with `right` at 200 gives a
  // capsule from 148 to 200, and 148 is returned.
  const double width = metrics.horizontalAdvance(text) + 12;
  const QRectF capsule(right - width, centreY - metrics.height() / 2 - 1, width, metrics.height() + 2);
  painter.save();
  painter.setFont(font);
  painter.setPen(Qt::NoPen);
  QColor fill = palette.color(QPalette::Text);
  fill.setAlphaF(0.1);
  painter.setBrush(fill);
  painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
  painter.setPen(fileTreeSecondary(palette));
  painter.drawText(capsule, Qt::AlignCenter, text);
  painter.restore();
  return capsule.left();
}

void FileTreeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The index must come straight from the row model. With a proxy model in between the cast gives
  // null and nothing is painted.
  const auto* model = dynamic_cast<const FileTreeRowItemModel*>(index.model());
  const FileTreeRow* row = model == nullptr ? nullptr : model->row(index);
  if (row == nullptr) {
    return;
  }
  const FileTreeListSettings& settings = look_.settings();
  const QPalette& palette = option.palette;
  const QRectF box = option.rect;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Selection comes from the callback, not from the view's option state. The tint is laid down
  // before the opacity is set, so a dimmed row keeps its full selection tint.
  if (look_.isSelected(row->path)) {
    QColor tint = palette.color(QPalette::Highlight);
    tint.setAlphaF(look_.listFocused() ? 0.28 : 0.16);
    painter->fillRect(box, tint);
  }
  painter->setOpacity(opacity(row->presentation));

  QFont nameFont = form_ == Form::details ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : option.font;
  nameFont.setPixelSize(qRound(settings.rowFontSize()));
  QFont sizeFont = option.font;
  sizeFont.setPixelSize(qRound(settings.rowFontSize()));
  const double centreY = box.center().y();
  double left = box.left() + fileTreeRowPadding;
  double right = box.right() - fileTreeRowPadding;

  paintFileTreeKindSymbol(*painter, row->node.kind(),
                          QRectF(left, centreY - fileTreeIconSide / 2, fileTreeIconSide, fileTreeIconSide), palette);
  // From here `left` and `right` close in on the name. In the details form, a row from 0 to 400
  // has them at 32 and 390; the size column takes 120 and a gap of 8, so `right` becomes 262 and a
  // name without badges gets 262 - 4 - 32 = 226.
  left += fileTreeIconSide + 8;

  const QString sizeText = QString::fromStdString(row->sizeText);
  painter->setPen(fileTreeSecondary(palette));
  if (form_ == Form::details) {
    painter->setFont(sizeFont);
    painter->drawText(QRectF(right - sizeColumnWidth, box.top(), sizeColumnWidth, box.height()),
                      Qt::AlignRight | Qt::AlignVCenter, sizeText);
    right -= sizeColumnWidth + 8;
  } else {
    if (form_ == Form::lane && row->node.kind() == NodeKind::directory) {
      constexpr int chevronSide = 10;
      QColor tertiary = palette.color(QPalette::Text);
      tertiary.setAlphaF(0.4);
      SymbolIcons::tinted("chevron.right", tertiary)
          .paint(painter, QRectF(right - chevronSide, centreY - chevronSide / 2.0, chevronSide, chevronSide).toAlignedRect());
      right -= chevronSide + 6;
    }
    painter->setFont(sizeFont);
    const double width = QFontMetricsF(sizeFont).horizontalAdvance(sizeText);
    painter->drawText(QRectF(right - width, box.top(), width, box.height()), Qt::AlignRight | Qt::AlignVCenter, sizeText);
    right -= width + 8;
  }

  std::vector<QString> badges;
  if (form_ != Form::side && row->isSystemManagedPath) {
    badges.emplace_back(QStringLiteral("System"));
  }
  if (form_ != Form::side && row->isAggregatedInVisualization) {
    badges.emplace_back(QStringLiteral("Grouped"));
  }
  // The form is tested first, so lanes and the side list skip the classification, which otherwise
  // runs at every paint of the row.
  if (form_ == Form::details &&
      LocalModelArtifactClassifier::classify(row->node.name(), row->node.kind(), row->path).has_value()) {
    badges.emplace_back(QStringLiteral("AI Model"));
  }
  // Badges are placed from the right, so the list is walked backwards to read in its own order:
  // "Grouped" is drawn first, then "System" to its left.
  for (auto badge = badges.rbegin(); badge != badges.rend(); ++badge) {
    right = paintFileTreeBadge(*painter, *badge, right, centreY, palette) - 4;
  }

  painter->setFont(nameFont);
  painter->setPen(palette.color(QPalette::Text));
  const QFontMetricsF nameMetrics(nameFont);
  // In a narrow row the badges and size can push `right` past `left`; the clamp keeps the width
  // from going negative.
  const double nameWidth = std::max(0.0, right - 4 - left);
  painter->drawText(QRectF(left, box.top(), nameWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, nameWidth));
  painter->restore();
}

QSize FileTreeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The height loses its fraction: a row height of 27.5 gives 27.
  return {option.rect.width(), static_cast<int>(look_.settings().rowHeight())};
}

}  // namespace quorrel
