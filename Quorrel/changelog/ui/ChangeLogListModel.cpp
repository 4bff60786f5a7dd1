/*
 * Serves a copy of the change entries to the list as flat rows, with the id in entryIDRole so that
 * callers can get from an index to an entry without relying on its position.
 */
#include "Quorrel/changelog/ui/ChangeLogListModel.h"

#include <algorithm>

#include "Quorrel/changelog/ChangeLogViewState.h"

namespace quorrel {

void ChangeLogListModel::setEntries(const std::vector<ViewerChangeLogEntry>& entries) {
  // A model reset makes an attached view drop its selection, so an equal list is left alone.
  if (entries == entries_) {
    return;
  }
  beginResetModel();
  entries_ = entries;
  endResetModel();
}

std::optional<int> ChangeLogListModel::row(std::int64_t id) const {
  const auto found = std::ranges::find(entries_, id, &ViewerChangeLogEntry::id);
  if (found == entries_.end()) {
    return std::nullopt;
  }
  return static_cast<int>(found - entries_.begin());
}

int ChangeLogListModel::rowCount(const QModelIndex& parent) const {
  // A flat model must report no children under a valid index.
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant ChangeLogListModel::data(const QModelIndex& index, int role) const {
  // Checked here because entry() indexes the vector without a bounds check.
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const ViewerChangeLogEntry& shown = entry(index.row());
  switch (role) {
    case Qt::DisplayRole: return QStringLiteral("changes.row.%1").arg(shown.id);
    case entryIDRole: return QVariant::fromValue(static_cast<qlonglong>(shown.id));
    case Qt::AccessibleTextRole: return QString::fromStdString(changeLogRowAccessibleName(shown));
    case Qt::AccessibleDescriptionRole: return QStringLiteral("Opens the containing file list in the viewer");
    case Qt::ToolTipRole: return QStringLiteral("Show this item in the file list");
    default: return {};
  }
}

}  // namespace quorrel
