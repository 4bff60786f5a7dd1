/*
 * Turns the viewer's current result into list rows and paints them. The model holds no records,
 * just a row count taken in reset(); data() and rowOf() go back to the viewer's result on each
 * call. Count and result can therefore differ between a new result and the next reset(): matchAt()
 * guards against a result that shrank, rowOf() against one that grew. The delegate reads its texts
 * back through the model's roles, and its sizeHint() has to agree with the heights paint() uses.
 */
#include "Quorrel/search/ui/SearchResultsListModel.h"

#include <QApplication>
#include <QPainter>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

std::string_view resultKindSymbol(NodeKind kind) {
  switch (kind) {
    case NodeKind::directory:
      return "folder.fill";
    case NodeKind::symlink:
      return "link";
    case NodeKind::file:
      // A file leaves the switch to share the return below with values outside the enum. Without a
      // default label, a compiler that checks switches can point out a kind added later.
      break;
  }
  return "doc.fill";
}

// Bytes that are not valid UTF-8 turn into replacement characters here, so the outcome is for
// display and cannot serve as a path.
QString resultText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

constexpr int kResultRowPadding = 6;
constexpr int kResultSymbolBox = 18;
constexpr int kResultSpacing = 9;

}  // namespace

SearchResultsListModel::SearchResultsListModel(SearchFilterViewer& viewer, QObject* parent)
    : QAbstractListModel(parent), viewer_(viewer) {}

// The count has to change between the begin and end calls. An attached selection model loses its
// selection in a reset, so the owner of the view must select again afterwards.
void SearchResultsListModel::reset() {
  beginResetModel();
  const auto& result = viewer_.result();
  rows_ = result ? static_cast<int>(result->size()) : 0;
  endResetModel();
}

// A valid parent is itself a row, and rows of a flat list have no children.
int SearchResultsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// Builds one row's match from the viewer's result, not from rows_. The test for a negative row
// comes before the cast to size_t, which would turn -1 into a huge number.
std::optional<InvestigationMatch> SearchResultsListModel::matchAt(int row) const {
  const auto& result = viewer_.result();
  // The result may have moved on before the next reset: rows beyond it read as empty.
  if (!result || row < 0 || static_cast<std::size_t>(row) >= result->size()) {
    return std::nullopt;
  }
  return result->match(static_cast<std::size_t>(row));
}

QVariant SearchResultsListModel::data(const QModelIndex& index, int role) const {
  // An invalid index has row -1 and so yields an empty value. The match is made anew for each role
  // asked, so drawing one row makes it several times.
  const std::optional<InvestigationMatch> found = matchAt(index.row());
  if (!found) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return resultText(displayedName(found->name));
    case pathRole:
      // Raw bytes keep a path that is not valid UTF-8 intact, so it can still be looked up with
      // rowOf().
      return QByteArray::fromStdString(found->path);
    case displayedPathRole:
      return resultText(displayedName(found->path));
    case sizeTextRole:
      return resultText(formatFileByteCount(found->sizeBytes));
    case Qt::DecorationRole:
      return SymbolIcons::icon(resultKindSymbol(found->nodeKind));
    case kindSymbolRole:
      return resultText(resultKindSymbol(found->nodeKind));
    case Qt::AccessibleTextRole:
      return resultText(displayedName(found->name)) + QStringLiteral(", ") + resultText(formatFileByteCount(found->sizeBytes));
    case Qt::AccessibleDescriptionRole:
      return QStringLiteral("Use Return to commit this item in the file browser");
    default:
      return {};
  }
}

int SearchResultsListModel::rowOf(std::string_view path) const {
  const auto& result = viewer_.result();
  if (!result) {
    return -1;
  }
  const std::optional<std::size_t> row = result->rowOf(path);
  // A row the views have not been told of counts as absent: with rows_ at 10, a path found at row
  // 12 gives -1 until the next reset().
  return row && *row < static_cast<std::size_t>(rows_) ? static_cast<int>(*row) : -1;
}

void SearchResultRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  // initStyleOption() fills in text and icon from the model, so they are cleared after it. The
  // style then draws the background and selection without a second copy of the content.
  background.text.clear();
  background.icon = QIcon();
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& palette = option.palette;
  // The two weaker colours are this one with less opacity, so they follow the switch to the
  // highlighted text colour on a selected row.
  const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  QColor secondary = primary;
  secondary.setAlphaF(0.65f);
  QColor tertiary = primary;
  tertiary.setAlphaF(0.4f);

  const QRect box = option.rect.adjusted(kResultRowPadding + 4, kResultRowPadding, -kResultRowPadding - 4,
                                         -kResultRowPadding);
  // The painter is shared with the rows drawn next; the matching restore() gives back its font and
  // pen.
  painter->save();
  // The kind symbol takes the secondary colour, like the size beside it.
  const QIcon icon = SymbolIcons::tinted(index.data(SearchResultsListModel::kindSymbolRole).toString().toStdString(),
                                         secondary);
  const QRect symbol(box.left(), box.center().y() - kResultSymbolBox / 2, kResultSymbolBox, kResultSymbolBox);
  icon.paint(painter, symbol.adjusted(1, 1, -1, -1));

  QFont small = option.font;
  small.setPointSizeF(option.font.pointSizeF() * 0.85);
  const QFontMetrics smallMetrics(small);
  const QString size = index.data(SearchResultsListModel::sizeTextRole).toString();
  const int chevronWidth = smallMetrics.height();
  const int sizeWidth = smallMetrics.horizontalAdvance(size);
  // right() is the last pixel inside a QRect, hence the + 1: a box ending at 309 with a chevron
  // width of 14 starts the chevron at 296, and it ends at 309 too.
  const QRect chevron(box.right() - chevronWidth + 1, box.top(), chevronWidth, box.height());
  const QRect sizeBox(chevron.left() - kResultSpacing - sizeWidth, box.top(), sizeWidth, box.height());
  painter->setFont(small);
  painter->setPen(secondary);
  painter->drawText(sizeBox, Qt::AlignVCenter | Qt::AlignRight, size);
  // Cuts the tall chevron box to a centred square. With a chevron width of 14 and a box 34 high,
  // top and bottom lose 12 each and the sides 2 each, leaving 10 by 10.
  SymbolIcons::tinted("chevron.right", tertiary).paint(painter, chevron.adjusted(2, chevron.height() / 2 - chevronWidth / 2 + 2, -2,
                                                                           -(chevron.height() / 2 - chevronWidth / 2) - 2));

  const int textLeft = symbol.right() + kResultSpacing;
  // In a very narrow row the size and chevron may take up all the room; the width then stops at 0
  // instead of going negative.
  const int textWidth = std::max(0, sizeBox.left() - 8 - textLeft);
  const QFontMetrics metrics(option.font);
  const QRect nameBox(textLeft, box.top(), textWidth, metrics.height());
  // bottom() is the last pixel row of the name, so + 2 leaves one empty row. sizeHint() counts
  // two, so the path still ends inside the box.
  const QRect pathBox(textLeft, nameBox.bottom() + 2, textWidth, smallMetrics.height());
  painter->setFont(option.font);
  painter->setPen(primary);
  painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textWidth));
  painter->setFont(small);
  painter->setPen(secondary);
  painter->drawText(pathBox, Qt::AlignLeft | Qt::AlignVCenter,
                    smallMetrics.elidedText(index.data(SearchResultsListModel::displayedPathRole).toString(), Qt::ElideMiddle,
                                            textWidth));
  painter->restore();
}

// Name line, gap of 2, path line and padding above and below: line heights of 17 and 14 give 17 +
// 2 + 14 + 12 = 45. The 0.85 must stay the same as in paint(), or the path line would be cut or
// leave a gap.
QSize SearchResultRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  QFont small = option.font;
  small.setPointSizeF(option.font.pointSizeF() * 0.85);
  return {200, QFontMetrics(option.font).height() + 2 + QFontMetrics(small).height() + 2 * kResultRowPadding};
}

}  // namespace quorrel
