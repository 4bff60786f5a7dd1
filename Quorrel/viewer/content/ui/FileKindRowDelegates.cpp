/*
 * Paints the two kinds of list row by hand and gives their heights. Both painters work from the
 * edges inwards: ground, leading mark and chevron come first, then the right-hand text is
 * measured, and the name gets the width left over. Texts and colours come from the item's data
 * roles, so the delegates hold no state of their own. The insets in each paint method and the
 * extra pixels in its size hint belong together and must change together.
 */
#include "Quorrel/viewer/content/ui/FileKindRowDelegates.h"

#include <QPainter>
#include <QPainterPath>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"

namespace quorrel {
namespace {

bool kindRowHovered(const QStyleOptionViewItem& option) { return (option.state & QStyle::State_MouseOver) != 0; }

// Fills a rounded, translucent highlight behind a hovered row and leaves other rows untouched; it
// must run before the row's content is drawn.
void paintKindRowGround(QPainter* painter, const QRectF& rect, const QPalette& palette, bool hovered, double opacity,
                        double radius) {
  if (!hovered) {
    return;
  }
  QColor accent = palette.color(QPalette::Highlight);
  accent.setAlphaF(static_cast<float>(opacity));
  QPainterPath ground;
  ground.addRoundedRect(rect, radius, radius);
  painter->fillPath(ground, accent);
}

QFont kindSmallFont(const QFont& base, double points) {
  QFont font = base;
  font.setPointSizeF(points);
  return font;
}

void paintKindChevron(QPainter* painter, const QRect& rect, const QPalette& palette, bool hovered) {
  const QColor colour =
      hovered ? palette.color(QPalette::Highlight) : ViewerWindowColors::secondaryForeground(palette);
  SymbolIcons::tinted("chevron.right", colour).paint(painter, rect);
}

}  // namespace

void FileKindStatsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  // The view shares this painter between rows, so pen, font and hints are restored at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const bool hovered = kindRowHovered(option);
  const QPalette& palette = option.palette;
  paintKindRowGround(painter, QRectF(option.rect).adjusted(1, 1, -1, -1), palette, hovered, 0.1, 6);
  const QRect content = option.rect.adjusted(6, 5, -6, -5);

  QPainterPath swatch;
  // The half-pixel offset keeps the 11 by 11 swatch's one-pixel outline on whole pixels
  // horizontally.
  swatch.addRoundedRect(QRectF(content.left() + 0.5, content.center().y() - 5.5, 11, 11), 2, 2);
  painter->fillPath(swatch, index.data(fileKindColorRole).value<QColor>());
  // A swatch as dark (or as light) as the panel would vanish into it without an edge.
  QColor edge = palette.color(QPalette::WindowText);
  edge.setAlphaF(0.45F);
  painter->strokePath(swatch, QPen(edge, 1));

  const QRect chevron(content.right() - 10, content.center().y() - 5, 10, 10);
  paintKindChevron(painter, chevron, palette, hovered);

  const QFont detailFont = kindSmallFont(option.font, 10);
  const QString bytes = index.data(fileKindBytesRole).toString();
  const QString detail = index.data(fileKindDetailRole).toString();
  // Byte text and detail share one right-aligned column, so it takes the wider of the two, each
  // measured in its own font.
  const int trailingWidth =
      std::max(QFontMetrics(option.font).horizontalAdvance(bytes), QFontMetrics(detailFont).horizontalAdvance(detail));
  const QRect trailing(chevron.left() - 8 - trailingWidth, content.top(), trailingWidth, content.height());
  painter->setPen(palette.color(QPalette::Text));
  painter->setFont(option.font);
  // The two lines meet at mid-height: with 30 pixels of content the bytes sit at the bottom of the
  // upper 15 and the detail at the top of the lower 15.
  painter->drawText(trailing.adjusted(0, 0, 0, -content.height() / 2), Qt::AlignRight | Qt::AlignBottom, bytes);
  painter->setFont(detailFont);
  painter->setPen(ViewerWindowColors::secondaryForeground(palette));
  painter->drawText(trailing.adjusted(0, content.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignTop, detail);

  // Starts 20 pixels in, past the swatch, and stops 8 pixels short of the trailing column, so a
  // long kind name is elided before it reaches the bytes.
  const QRect name(content.left() + 20, content.top(), trailing.left() - 8 - content.left() - 20, content.height());
  painter->setFont(option.font);
  painter->setPen(palette.color(QPalette::Text));
  const QString title = index.data(Qt::DisplayRole).toString();
  painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(option.font).elidedText(title, Qt::ElideRight, name.width()));
  painter->restore();
}

QSize FileKindStatsRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The 10 added pixels are the top and bottom insets of 5 used in paint.
  const int lines = QFontMetrics(option.font).height() + QFontMetrics(kindSmallFont(option.font, 10)).height();
  return {200, lines + 10};
}

void FileKindConstituentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const bool hovered = kindRowHovered(option);
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QPalette& palette = option.palette;
  // Selection replaces the hover ground, and below it also switches both text colours so they stay
  // readable on the highlight.
  if (selected) {
    painter->fillRect(option.rect, palette.color(QPalette::Highlight));
  } else {
    paintKindRowGround(painter, QRectF(option.rect).adjusted(1, 1, -1, -1), palette, hovered, 0.09, 5);
  }
  const QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
  const QColor secondary = selected ? text : ViewerWindowColors::secondaryForeground(palette);
  const QRect content = option.rect.adjusted(4, 3, -4, -3);

  const QIcon symbol = index.data(Qt::DecorationRole).value<QIcon>();
  symbol.paint(painter, QRect(content.left(), content.center().y() - 7, 14, 14));

  const QRect chevron(content.right() - 8, content.center().y() - 4, 8, 8);
  // A selected row keeps the plain chevron, since the hover colour is the same highlight that
  // fills its ground.
  paintKindChevron(painter, chevron, palette, hovered && !selected);

  // Sizes here scale with the view's font, unlike the fixed 10 points of the summary row.
  const QFont captionFont = kindSmallFont(option.font, option.font.pointSizeF() * 0.85);
  const QString size = index.data(fileKindBytesRole).toString();
  const int sizeWidth = QFontMetrics(captionFont).horizontalAdvance(size);
  const QRect sizeRect(chevron.left() - 8 - sizeWidth, content.top(), sizeWidth, content.height());
  painter->setFont(captionFont);
  painter->setPen(secondary);
  painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, size);

  const int left = content.left() + 24;
  // In a very narrow panel the size text and the insets can use up the row, so the width is held
  // at zero or more.
  const int width = std::max(0, sizeRect.left() - 4 - left);
  const QFont pathFont = kindSmallFont(option.font, option.font.pointSizeF() * 0.75);
  const int nameHeight = QFontMetrics(option.font).height();
  painter->setFont(option.font);
  painter->setPen(text);
  painter->drawText(QRect(left, content.top(), width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
  painter->setFont(pathFont);
  painter->setPen(secondary);
  // The path starts 2 pixels under the name and loses its middle when too long, which keeps the
  // start of the path and the file name visible.
  painter->drawText(QRect(left, content.top() + nameHeight + 2, width, content.height() - nameHeight - 2),
                    Qt::AlignLeft | Qt::AlignTop,
                    QFontMetrics(pathFont).elidedText(index.data(fileKindDetailRole).toString(), Qt::ElideMiddle, width));
  painter->restore();
}

QSize FileKindConstituentRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const QFont pathFont = kindSmallFont(option.font, option.font.pointSizeF() * 0.75);
  // Name line, 2 pixel gap and path line, plus 8 for the two vertical insets of 3 and 2 pixels to
  // spare.
  return {200, QFontMetrics(option.font).height() + 2 + QFontMetrics(pathFont).height() + 8};
}

}  // namespace quorrel
