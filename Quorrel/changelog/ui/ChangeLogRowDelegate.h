#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace quorrel {

// Draws one change as a row: its time over "#id", the kind in its colour, the item's name over
// its folder (both elided in the middle), and the arrow that leads to the item.
class ChangeLogRowDelegate final : public QStyledItemDelegate {
 public:
  static constexpr int rowHeight = 48;

  explicit ChangeLogRowDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QFont fixedFont_;  // looked up once: the lookup costs more than a row's drawing
};

}  // namespace quorrel
