#pragma once

#include <QAbstractItemModel>
#include <QPalette>

#include <functional>
#include <memory>

#include "Quorrel/viewer/browsers/ColumnBrowserModel.h"

namespace quorrel {

// The column browser's tree as Qt's column view reads it, lazily: each index carries its node
// box, and every answer comes from the column browser model's caches. Main queue only.
class ColumnBrowserItemModel final : public QAbstractItemModel {
 public:
  explicit ColumnBrowserItemModel(std::shared_ptr<ColumnBrowserModel> model, QObject* parent = nullptr);

  static const ColumnBrowserNodeBox* box(const QModelIndex& index) {
    return index.isValid() ? static_cast<const ColumnBrowserNodeBox*>(index.internalPointer()) : nullptr;
  }
  QModelIndex indexOf(const ColumnBrowserNodeBox& item) const;

  // Drops every index; `whileEmpty` runs while the view holds none.
  void reload(const std::function<void()>& whileEmpty);
  void setPalette(const QPalette& palette) { palette_ = palette; }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  bool hasChildren(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const std::shared_ptr<ColumnBrowserModel> model_;
  QPalette palette_;
};

}  // namespace quorrel
