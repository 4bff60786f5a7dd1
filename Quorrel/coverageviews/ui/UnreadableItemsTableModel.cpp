/*
 * Serves the rows of a snapshot to a table view as a flat, read-only grid of three columns. The
 * owner replaces the whole list with setRows(), and data() derives each cell from the stored row
 * on request. Text for display goes through displayedName(), while a separate role hands out the
 * unaltered path so that a selected row can be traced back to its item.
 */
#include "Quorrel/coverageviews/ui/UnreadableItemsTableModel.h"

#include <QGuiApplication>
#include <QPalette>

#include "platform/fs/FilePath.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

void UnreadableItemsTableModel::setRows(std::vector<UnreadableItemsSnapshot::Row> rows) {
  // A reset makes attached views drop their selection, so an unchanged list must not cause one.
  if (rows == rows_) {
    return;
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int UnreadableItemsTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a flat table.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UnreadableItemsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant UnreadableItemsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const UnreadableItemsSnapshot::Row& row = rows_[static_cast<std::size_t>(index.row())];
  const std::string_view name = lastPathComponent(row.path);
  const QString folder = QString::fromStdString(displayedName(deletingLastPathComponent(row.path)));
  switch (role) {
    // A byte array keeps path bytes that are not valid UTF-8, which a QString conversion could
    // alter.
    case pathRole: return QByteArray::fromStdString(row.path);
    case expectedRestrictionRole: return row.isExpectedSystemRestriction;
    case Qt::DisplayRole:
      switch (index.column()) {
        // A path without a last component shows in full, so the Name cell is not left blank.
        case 0: return QString::fromStdString(displayedName(name.empty() ? std::string_view(row.path) : name));
        case 1: return folder;
        default: return QString::fromStdString(row.reasonLabel);
      }
    case Qt::ForegroundRole:
      // The folder is context for the name, so it reads in the secondary style.
      return index.column() == 1 ? QVariant(QGuiApplication::palette().brush(QPalette::PlaceholderText)) : QVariant();
    case Qt::ToolTipRole:
      // The tooltip gives the full path for the name and the folder for the location, which helps
      // when the view elides the cell.
      return index.column() == 0 ? QString::fromStdString(displayedName(row.path)) : index.column() == 1 ? folder : QVariant();
    default: return {};
  }
}

QVariant UnreadableItemsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return {};
  }
  switch (section) {
    case 0: return QStringLiteral("Name");
    case 1: return QStringLiteral("Location");
    default: return QStringLiteral("Reason");
  }
}

}  // namespace quorrel
