#pragma once

#include <QAbstractListModel>

#include <optional>
#include <vector>

#include "Quorrel/viewer/model/ViewerChangeLogEntry.h"

namespace quorrel {

// The change log's rows, one per entry, newest first. The display role is the entry's id as
// "changes.row.<id>"; the row's own texts come from `entry`.
class ChangeLogListModel final : public QAbstractListModel {
 public:
  static constexpr int entryIDRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;

  // Replaces the rows; no reset when nothing changed.
  void setEntries(const std::vector<ViewerChangeLogEntry>& entries);
  const ViewerChangeLogEntry& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
  std::optional<int> row(std::int64_t id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<ViewerChangeLogEntry> entries_;
};

}  // namespace quorrel
