#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

#include "Quorrel/viewer/browsers/FileTreeRow.h"

namespace quorrel {

// The rows of one file list or lane for a Qt list view, keyed by path: a new list with the same
// paths in the same order only repaints, so the view keeps its place.
class FileTreeRowItemModel final : public QAbstractListModel {
 public:
  static constexpr int pathRole = Qt::UserRole + 1;  // the exact bytes, as a QByteArray

  explicit FileTreeRowItemModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void setRows(std::vector<FileTreeRow> rows);
  const std::vector<FileTreeRow>& rows() const { return rows_; }
  const FileTreeRow* row(const QModelIndex& index) const;
  // The row index of `path`, or -1.
  int rowOf(const std::string& path) const;
  // Every row repaints: the selection or the list's focus changed.
  void repaint();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<FileTreeRow> rows_;
};

}  // namespace quorrel
