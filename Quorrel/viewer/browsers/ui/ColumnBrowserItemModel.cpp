/*
 * Answers Qt's item model calls from the browser's tree of node boxes. An index carries a pointer
 * to its box: going down asks the column browser model for a child, going up follows the box's
 * parent pointer, and text and colours come from the model's row for the box. The box without a
 * parent stands for the invalid index, Qt's top level.
 */
#include "Quorrel/viewer/browsers/ui/ColumnBrowserItemModel.h"

#include <QColor>

#include <utility>

namespace quorrel {

ColumnBrowserItemModel::ColumnBrowserItemModel(std::shared_ptr<ColumnBrowserModel> model, QObject* parent)
    : QAbstractItemModel(parent), model_(std::move(model)) {}

QModelIndex ColumnBrowserItemModel::indexOf(const ColumnBrowserNodeBox& item) const {
  if (item.parent == nullptr) {
    return {};
  }
  // Boxes hand-made by the model are never changed through the index.
  return createIndex(static_cast<int>(item.row), 0, const_cast<ColumnBrowserNodeBox*>(&item));  // NOLINT
}

void ColumnBrowserItemModel::reload(const std::function<void()>& whileEmpty) {
  beginResetModel();
  // The tree may be changed only here, between the two reset calls: Qt's views then let go of
  // their indexes, whose box pointers could otherwise outlive the boxes.
  whileEmpty();
  endResetModel();
}

QModelIndex ColumnBrowserItemModel::index(int row, int column, const QModelIndex& parent) const {
  // Checking against rowCount() first means that the model is never asked for a child that does
  // not exist, nor a negative row cast to a huge one.
  if (row < 0 || column != 0 || row >= rowCount(parent)) {
    return {};
  }
  return indexOf(model_->child(box(parent), static_cast<std::size_t>(row)));
}

QModelIndex ColumnBrowserItemModel::parent(const QModelIndex& child) const {
  const ColumnBrowserNodeBox* item = box(child);
  return item != nullptr && item->parent != nullptr ? indexOf(*item->parent) : QModelIndex();
}

int ColumnBrowserItemModel::rowCount(const QModelIndex& parent) const {
  const ColumnBrowserNodeBox* item = box(parent);
  // By Qt's convention only column 0 has children. A null box is the top level, not a leaf, and is
  // counted below.
  if (parent.column() > 0 || (item != nullptr && ColumnBrowserModel::isLeaf(item))) {
    return 0;
  }
  return static_cast<int>(model_->numberOfChildren(item));
}

int ColumnBrowserItemModel::columnCount(const QModelIndex&) const { return 1; }

bool ColumnBrowserItemModel::hasChildren(const QModelIndex& parent) const {
  // An empty folder still opens its (empty) column; a link to a folder does not.
  return !parent.isValid() || !ColumnBrowserModel::isLeaf(box(parent));
}

QVariant ColumnBrowserItemModel::data(const QModelIndex& index, int role) const {
  const ColumnBrowserNodeBox* item = box(index);
  if (item == nullptr) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(model_->row(*item).title);
    case Qt::BackgroundRole:
      if (model_->row(*item).isSelected) {
        QColor accent = palette_.color(QPalette::Highlight);
        accent.setAlphaF(0.28F);
        return accent;
      }
      // An empty value leaves the view's usual background in place.
      return {};
    case Qt::ForegroundRole:
      return model_->row(*item).isDimmed ? QVariant(palette_.color(QPalette::PlaceholderText)) : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags ColumnBrowserItemModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace quorrel
