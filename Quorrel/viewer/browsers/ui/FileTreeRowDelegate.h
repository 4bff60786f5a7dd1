#pragma once

#include <QStyledItemDelegate>

#include <functional>

#include "Quorrel/viewer/browsers/FileTreeListSettings.h"

namespace quorrel {

// Draws one row of the file list: the kind's symbol, the name, the badges and the size, dimmed
// as the filter says and tinted while selected. The details list shows names in a fixed-width
// font and sizes in a column of their own; a lane shows "System" and "Grouped" only, and a
// chevron after a folder.
class FileTreeRowDelegate final : public QStyledItemDelegate {
 public:
  enum class Form { details, lane, side };  // the side list shows no badges

  struct Look {
    std::function<bool(const std::string& path)> isSelected;
    std::function<bool()> listFocused;
    std::function<const FileTreeListSettings&()> settings;
  };

  FileTreeRowDelegate(Form form, Look look, QObject* parent) : QStyledItemDelegate(parent), form_(form), look_(std::move(look)) {}

  static constexpr int sizeColumnWidth = 120;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Form form_;
  Look look_;
};

// A badge's capsule and text, from `right` leftwards; answers the left edge it reached.
double paintFileTreeBadge(QPainter& painter, const QString& text, double right, double centreY, const QPalette& palette);

}  // namespace quorrel
