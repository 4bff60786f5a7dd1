#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Quorrel/changelog/ChangeLogViewState.h"
#include "platform/observation/ObservationToken.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace quorrel {

class ChangeLogListModel;
class SecondaryCompletenessStatusChip;
class ViewerViewModel;

// The change log's content: a header counting the changes, a banner while older history was
// lost, the list (or "No changes yet") and a footer. It follows the viewer's model and hands what
// the user does to its owner. Main queue only.
class ChangeLogView final : public QWidget {
 public:
  ChangeLogView(ViewerViewModel& model, ChangeLogViewState::Handlers handlers, QWidget* parent = nullptr);

  const ChangeLogViewState& state() const { return state_; }
  QListView* list() const { return list_; }
  // Takes the model's state now rather than on the next turn.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeBanner();
  QWidget* makeEmptyState();
  QWidget* makeFooter();
  void scheduleRefresh();
  void showSelection();
  void listSelectionChanged();
  void showContextMenu(const QPoint& position);

  ViewerViewModel& model_;
  ChangeLogViewState state_;
  ChangeLogListModel* rows_ = nullptr;
  QListView* list_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* count_ = nullptr;
  QWidget* banner_ = nullptr;
  SecondaryCompletenessStatusChip* chip_ = nullptr;
  ObservationToken modelChanges_;
  bool refreshPending_ = false;
  bool showingSelection_ = false;
};

}  // namespace quorrel
