/*
 * Shows files in a list with a custom-painted row and reports what the user does with them through
 * the two callbacks in actions_. setRows stores the raw path, the shown path and the figure under
 * separate item roles; the delegate reads the shown texts, while the callbacks get the raw path.
 * Selection, double-click and Return all end in reveal and differ in its second argument. While
 * setRows swaps the rows, replacingRows_ keeps selection changes from reaching reveal.
 */
#include "Quorrel/agesize/ui/AgeSizeOutlierList.h"
#include "platform/format/DisplayText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quorrel {
namespace {

constexpr int kOutlierPathRole = Qt::UserRole;
constexpr int kOutlierValueRole = Qt::UserRole + 1;
constexpr int kOutlierShownPathRole = Qt::UserRole + 2;

// Name over path on the left, the figure on the right.
class AgeSizeOutlierDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Lets the style draw the row's background and selection first, then draws the three texts on
  // top. The figure is measured before the name and path, because they get the width it leaves.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // With the text left in, the style would draw the name once more under the custom layout.
    base.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = text;
    secondary.setAlphaF(0.6f);
    const QRect area = option.rect.adjusted(6, 3, -6, -3);
    QFont caption = option.font;
    caption.setPointSizeF(option.font.pointSizeF() * 0.85);
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.75);
    const QString value = index.data(kOutlierValueRole).toString();
    const int valueWidth = QFontMetrics(caption).horizontalAdvance(value);
    // In an area 300 wide, a figure of 60 leaves 300 - 60 - 8 = 232 for name and path. The max
    // stops a narrow list from giving a negative width.
    const int textWidth = std::max(0, area.width() - valueWidth - 8);
    const int nameHeight = QFontMetrics(option.font).height();
    painter->save();
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(QRect(area.left(), area.top(), textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    painter->setPen(secondary);
    painter->setFont(small);
    // Elided in the middle, so that both the start of the path and the file name at its end stay
    // readable.
    painter->drawText(QRect(area.left(), area.top() + nameHeight + 1, textWidth, area.height() - nameHeight - 1),
                      Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(small).elidedText(index.data(kOutlierShownPathRole).toString(), Qt::ElideMiddle, textWidth));
    painter->setPen(text);
    painter->setFont(caption);
    painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, value);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.75);
    // The 7 is paint's 3 pixels above and below plus the 1 between name and path; change them
    // together.
    return {200, QFontMetrics(option.font).height() + QFontMetrics(small).height() + 7};
  }
};

}  // namespace

AgeSizeOutlierList::AgeSizeOutlierList(const QString& title, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  auto* heading = new QLabel(title, this);
  QFont headline = heading->font();
  headline.setBold(true);
  heading->setFont(headline);
  layout->addWidget(heading);
  list_ = new QListWidget(this);
  list_->setAccessibleName(title);
  list_->setMinimumHeight(minimumListHeight);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setItemDelegate(new AgeSizeOutlierDelegate(list_));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Key presses go to the focused list, not to this widget, so eventFilter has to watch the list
  // to see Return.
  list_->installEventFilter(this);
  layout->addWidget(list_);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const std::string path = selectedPath();
    // The empty path covers a cleared selection, which also raises this signal.
    if (!replacingRows_ && !path.empty() && actions_.reveal) {
      actions_.reveal(path, true);
    }
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (actions_.reveal) {
      // The press that begins a double-click normally selects the row, so reveal may already have
      // run for this path with true.
      actions_.reveal(item->data(kOutlierPathRole).toByteArray().toStdString(), false);
    }
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
    QListWidgetItem* item = list_->itemAt(point);
    if (!item || !actions_.makeItemMenu) {
      return;
    }
    // The factory may return null, and then no menu opens. popup returns at once, so the menu has
    // to outlive this handler and deletes itself on closing.
    if (QMenu* menu = actions_.makeItemMenu(item->data(kOutlierPathRole).toByteArray().toStdString(), this)) {
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(list_->viewport()->mapToGlobal(point));
    }
  });
}

void AgeSizeOutlierList::setRows(const std::vector<AgeSizeOutlierRow>& rows) {
  replacingRows_ = true;
  list_->clear();
  for (const AgeSizeOutlierRow& row : rows) {
    auto* item = new QListWidgetItem(QString::fromStdString(displayedName(row.name)), list_);
    // Kept as bytes because a file name need not be valid UTF-8; a round trip through QString
    // could change the path handed to reveal.
    item->setData(kOutlierPathRole, QByteArray::fromStdString(row.path));
    item->setData(kOutlierShownPathRole, QString::fromStdString(displayedName(row.path)));
    item->setData(kOutlierValueRole, QString::fromStdString(row.value));
    item->setToolTip(QString::fromStdString(displayedName(row.path)));
  }
  replacingRows_ = false;
}

// Empty when nothing is selected, which the callers take as no file to reveal.
std::string AgeSizeOutlierList::selectedPath() const {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? std::string() : selected.front()->data(kOutlierPathRole).toByteArray().toStdString();
}

bool AgeSizeOutlierList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const std::string path = selectedPath();
      if (path.empty()) {
        return false;  // passed on
      }
      if (actions_.reveal) {
        actions_.reveal(path, false);
      }
      // Handled here, so the list does not act on the key as well. Without a selection the key
      // goes on to the list.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorrel
