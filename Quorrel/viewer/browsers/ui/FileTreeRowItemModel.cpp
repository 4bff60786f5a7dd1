/*
 * Feeds file rows to a Qt list view and chooses between a repaint and a full reset when the rows
 * are replaced. Lookups go by row index or by exact path, and the texts are worked out from the
 * row when the view asks.
 */
#include "Quorrel/viewer/browsers/ui/FileTreeRowItemModel.h"

#include <algorithm>
#include <utility>

#include "Quorrel/viewer/browsers/FileTreeRowTexts.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

void FileTreeRowItemModel::setRows(std::vector<FileTreeRow> rows) {
  // Length and order both count: a, b against b, a is a reset. Matching rows are still replaced,
  // as their sizes or dimming may differ.
  const bool samePaths = std::ranges::equal(rows, rows_, {}, &FileTreeRow::path, &FileTreeRow::path);
  if (samePaths) {
    rows_ = std::move(rows);
    repaint();
    return;
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

const FileTreeRow* FileTreeRowItemModel::row(const QModelIndex& index) const {
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.size()) {
    return nullptr;
  }
  // Points into rows_, so it must not be kept across setRows.
  return &rows_[static_cast<std::size_t>(index.row())];
}

int FileTreeRowItemModel::rowOf(const std::string& path) const {
  const auto found = std::ranges::find(rows_, path, &FileTreeRow::path);
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void FileTreeRowItemModel::repaint() {
  // Without rows the last index would be row -1, which is no valid range to announce.
  if (!rows_.empty()) {
    Q_EMIT dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
  }
}

int FileTreeRowItemModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FileTreeRowItemModel::data(const QModelIndex& index, int role) const {
  const FileTreeRow* shown = row(index);
  if (shown == nullptr) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(displayedName(shown->node.name()));
    case Qt::ToolTipRole:
      return QString::fromStdString(fileTreeRowHelpText(*shown));
    case Qt::AccessibleTextRole:
      return QString::fromStdString(fileTreeRowAccessibilityLabel(*shown));
    case pathRole:
      return QByteArray::fromStdString(shown->path);
    default:
      return {};
  }
}

}  // namespace quorrel
