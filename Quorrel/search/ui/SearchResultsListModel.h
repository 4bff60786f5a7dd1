#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "Quorrel/search/SearchFilterViewer.h"

namespace quorrel {

// The matches of the viewer's result as list rows, each row's record made from the result as it
// is drawn, so listing 100,000 matches costs nothing up front. reset() takes a new result.
class SearchResultsListModel final : public QAbstractListModel {
 public:
  // pathRole holds the exact bytes (a QByteArray); the others are display text.
  enum Role { pathRole = Qt::UserRole, sizeTextRole, displayedPathRole, kindSymbolRole };

  SearchResultsListModel(SearchFilterViewer& viewer, QObject* parent);

  void reset();
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The row of `path` among the matches, or -1.
  int rowOf(std::string_view path) const;

 private:
  std::optional<InvestigationMatch> matchAt(int row) const;

  SearchFilterViewer& viewer_;
  int rows_ = 0;
};

// Draws a match: its kind's symbol, the name over the full path (both cut in the middle), the
// size and a chevron.
class SearchResultRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quorrel
