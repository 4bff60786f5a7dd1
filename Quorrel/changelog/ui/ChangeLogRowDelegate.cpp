/*
 * Paints a change row from left to right by moving x through columns of fixed width, so they line
 * up between rows, and gives the item's name what remains before the arrow. Wording, symbols and
 * tints come from the view state's helpers, while faded text and the highlight come from the
 * option's palette. The entry itself is taken straight from the list model, not through item
 * roles.
 */
#include "Quorrel/changelog/ui/ChangeLogRowDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include "Quorrel/changelog/ChangeLogViewState.h"
#include "Quorrel/changelog/ui/ChangeLogListModel.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

// The highlight is inset by kRowInset - kPadding = 8 pixels and its content by another 8, so text
// starts 16 pixels from the row's edge.
constexpr int kRowInset = 16;
constexpr int kPadding = 8;
constexpr int kSpacing = 12;
constexpr int kTimeWidth = 74;
constexpr int kKindWidth = 86;
constexpr int kArrowSide = 20;

QColor changeTintColor(ChangeKindTint tint) {
  switch (tint) {
    case ChangeKindTint::green: return {0x24, 0xA1, 0x48};
    case ChangeKindTint::blue: return {0x1E, 0x7C, 0xF2};
    case ChangeKindTint::red: return {0xE5, 0x3A, 0x30};
    case ChangeKindTint::orange: return {0xF0, 0x8A, 0x00};
  }
  return {0x1E, 0x7C, 0xF2};
}

// The base font must be sized in points, since pointSizeF() is -1 for one sized in pixels.
QFont captionFont(const QFont& base, double scale) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * scale);
  return font;
}

// Fading through alpha lets secondary text follow the palette and blend with the highlight beneath
// it.
QColor fadedText(const QPalette& palette, double alpha) {
  QColor color = palette.color(QPalette::Text);
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

}  // namespace

ChangeLogRowDelegate::ChangeLogRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), fixedFont_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {}

QSize ChangeLogRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // As wide as the list shows, its vertical scroll bar taken off, so that it never scrolls sideways.
  if (const auto* view = qobject_cast<const QAbstractItemView*>(parent())) {
    return {view->viewport()->width(), rowHeight};
  }
  // Without a view as parent, the option's rectangle is the only width at hand.
  return {option.rect.width(), rowHeight};
}

void ChangeLogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // The entry is not reachable through the general model interface, so a different model, such as
  // a proxy, leaves the row unpainted.
  const auto* rows = dynamic_cast<const ChangeLogListModel*>(index.model());
  if (rows == nullptr) {
    return;
  }
  const ViewerChangeLogEntry& entry = rows->entry(index.row());
  const QPalette& palette = option.palette;
  // The view uses the same painter for its other rows, so pen, font and render hint must be
  // restored at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect.adjusted(kRowInset - kPadding, 2, -(kRowInset - kPadding), -2);
  if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
    QColor fill = palette.color(QPalette::Highlight);
    // A row both selected and hovered takes the stronger selected fill.
    fill.setAlphaF(option.state & QStyle::State_Selected ? 0.22F : 0.08F);
    QPainterPath shape;
    shape.addRoundedRect(row, 8, 8);
    painter->fillPath(shape, fill);
  }
  // A 48-pixel row loses 2 pixels at top and bottom, then 8 of padding on each side, which leaves
  // 28 for the content, or two lines of 14.
  const QRect content = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  int x = content.left();

  const QFont base = option.font;
  QFont time = fixedFont_;
  time.setPointSizeF(base.pointSizeF() * 0.9);
  time.setWeight(QFont::Medium);
  QFont update = fixedFont_;
  update.setPointSizeF(base.pointSizeF() * 0.8);
  // Rounded down; the lower line takes content.height() - half, so an odd height loses no pixel.
  const int half = content.height() / 2;
  painter->setFont(time);
  painter->setPen(fadedText(palette, 0.7));
  painter->drawText(QRect(x, content.top(), kTimeWidth, half), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::fromStdString(changeLogTimeText(entry.time)));
  painter->setFont(update);
  painter->setPen(fadedText(palette, 0.45));
  // The id follows the locale's digit grouping: 1204 reads "#1,204" in US English.
  painter->drawText(QRect(x, content.top() + half, kTimeWidth, content.height() - half),
                    Qt::AlignLeft | Qt::AlignVCenter, QLocale().toString(static_cast<qulonglong>(entry.updateID)).prepend('#'));
  x += kTimeWidth + kSpacing;

  const ChangeKindPresentation kind = changeKindPresentation(entry.kind);
  const QColor tint = changeTintColor(kind.tint);
  const int iconSide = 14;
  SymbolIcons::tinted(kind.symbol, tint)
      .paint(painter, QRect(x, content.center().y() - iconSide / 2, iconSide, iconSide));
  QFont kindFont = captionFont(base, 0.9);
  kindFont.setWeight(QFont::DemiBold);
  painter->setFont(kindFont);
  painter->setPen(tint);
  // The label gets what the icon and its gap leave of the column: 86 - 14 - 4 = 68 pixels. Its
  // length is passed along because a string_view need not end in a null character.
  painter->drawText(QRect(x + iconSide + 4, content.top(), kKindWidth - iconSide - 4, content.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kind.label.data(), static_cast<qsizetype>(kind.label.size())));
  x += kKindWidth + kSpacing;

  // With content 600 pixels wide starting at 0, x is 74 + 12 + 86 + 12 = 184 and right() is 599,
  // so the name gets 599 - 20 - 12 - 184 = 383 pixels.
  const int nameWidth = content.right() - kArrowSide - kSpacing - x;
  const ChangeLogItemName item = changeLogItemName(entry.relativePath);
  QFont nameFont = base;
  nameFont.setWeight(QFont::Medium);
  const QFont folderFont = captionFont(base, 0.9);
  painter->setFont(nameFont);
  painter->setPen(palette.color(QPalette::Text));
  const QFontMetrics nameMetrics(nameFont);
  // Elision must measure with the font that draws the text, so the name and the smaller folder
  // line each use their own metrics.
  const QString name = nameMetrics.elidedText(QString::fromStdString(item.name), Qt::ElideMiddle, nameWidth);
  // Without a folder the name takes the full height and is centred, instead of sitting above an
  // empty line.
  if (item.folder.empty()) {
    painter->drawText(QRect(x, content.top(), nameWidth, content.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
  } else {
    painter->drawText(QRect(x, content.top(), nameWidth, half), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->setFont(folderFont);
    painter->setPen(fadedText(palette, 0.6));
    const QString folder =
        QFontMetrics(folderFont).elidedText(QString::fromStdString(item.folder), Qt::ElideMiddle, nameWidth);
    painter->drawText(QRect(x, content.top() + half, nameWidth, content.height() - half),
                      Qt::AlignLeft | Qt::AlignVCenter, folder);
  }

  SymbolIcons::tinted("arrow.right.circle.fill", palette.color(QPalette::Highlight))
      .paint(painter, QRect(content.right() - kArrowSide, content.center().y() - kArrowSide / 2, kArrowSide, kArrowSide));
  painter->restore();
}

}  // namespace quorrel
