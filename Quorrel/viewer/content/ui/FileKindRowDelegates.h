#pragma once

#include <QStyledItemDelegate>

namespace quorrel {

// The data the File Kinds lists hand their row delegates.
enum FileKindRowRole {
  fileKindColorRole = Qt::UserRole + 1,  // QColor: the kind's swatch
  fileKindBytesRole,                     // QString: the byte text
  fileKindDetailRole,                    // QString: "25.0% · 3 files", or a file's path
  fileKindIdentifierRole,                // QString: the row's accessibility identifier
  fileKindPathRole,                      // QByteArray: a file row's path, its exact bytes
  fileKindCategoryRole,                  // int: a summary row's FileKindCategory
};

// A summary row: swatch, kind name, bytes over share and count, chevron; tinted under the pointer.
class FileKindStatsRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A file row: kind symbol, name over path (elided in the middle), size, chevron.
class FileKindConstituentRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quorrel
