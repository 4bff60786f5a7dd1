#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "Quorrel/search/SearchResultsPane.h"

class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QStackedWidget;

namespace quorrel {

class SearchResultsListModel;

// The Search & Filter window's results: a header with the match count, then what stands in for
// the list (searching, unavailable, no matches, build a filter) or the list itself. Rows are
// made only as they are shown, so a result of 100,000 matches lists at once. Its owner calls
// refresh() after the viewer changed.
class SearchResultsView final : public QWidget {
 public:
  using MakeItemMenu = std::function<QMenu*(const std::string& path, QWidget* parent)>;

  SearchResultsView(SearchFilterViewer& viewer, MakeItemMenu makeItemMenu, QWidget* parent = nullptr);

  void refresh();

  SearchResultsPane::Body body() const { return body_; }
  QListView* list() const { return list_; }
  QLabel* title() const { return title_; }
  QLabel* note() const { return note_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makePlaceholder(const char* symbol, const QString& title, QLabel** description);
  QWidget* makeListPage();
  void showSelection();
  void selectionChanged();
  void showMenu(const QPoint& position);
  const InvestigationNodeResult& shownMatches() const;

  SearchFilterViewer& viewer_;
  SearchResultsPane pane_;
  MakeItemMenu makeItemMenu_;
  SearchResultsPane::Body body_ = SearchResultsPane::Body::buildFilter;
  std::optional<std::uint64_t> shownRevision_;
  bool applyingSelection_ = false;

  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QProgressBar* refreshing_ = nullptr;
  QStackedWidget* bodyStack_ = nullptr;
  QLabel* unavailableDescription_ = nullptr;
  QLabel* note_ = nullptr;
  QWidget* noteDivider_ = nullptr;
  QListView* list_ = nullptr;
  SearchResultsListModel* model_ = nullptr;
};

}  // namespace quorrel
