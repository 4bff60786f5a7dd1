#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"

namespace quorrel {

// The Unreadable Items table: Name, Location and Reason of each visible row, in snapshot order.
class UnreadableItemsTableModel final : public QAbstractTableModel {
 public:
  static constexpr int pathRole = Qt::UserRole + 1;  // the exact bytes, as a QByteArray
  static constexpr int expectedRestrictionRole = Qt::UserRole + 2;

  using QAbstractTableModel::QAbstractTableModel;

  void setRows(std::vector<UnreadableItemsSnapshot::Row> rows);
  const std::vector<UnreadableItemsSnapshot::Row>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<UnreadableItemsSnapshot::Row> rows_;
};

}  // namespace quorrel
