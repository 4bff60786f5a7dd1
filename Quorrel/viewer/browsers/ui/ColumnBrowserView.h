#pragma once

#include <QModelIndex>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/viewer/browsers/ColumnBrowserModel.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"
#include "platform/observation/ObservationToken.h"

class QColumnView;
class QLabel;
class QMenu;

namespace quorrel {

class ColumnBrowserItemModel;
class ViewerViewModel;

// What the window gives its column browser besides the view model.
struct ColumnBrowserHooks {
  std::function<void(ActionRequest)> onContextMenu;  // a file action chosen in the menu
  // What the item menu needs of the window and the app (Quick Look, re-scan, Read-Only Mode),
  // asked at each opening.
  std::function<NodeContextMenu::Environment()> menuEnvironment;
  std::function<InvestigationPresentationState()> investigation;  // the active filter; unset: none
};

// The "columns" visualisation: one column per folder level below the zoomed folder, rows
// "name   size" largest first. Selecting a row reveals it in the viewer, double-clicking opens a
// folder or reveals a file, and the context menu offers Quick Look, the file actions and a
// re-scan. Its logic is the column browser model's; this widget draws it and forwards events.
// Main queue only.
class ColumnBrowserView final : public QWidget, private ColumnBrowserSurface {
 public:
  ColumnBrowserView(Executor& mainQueue, ViewerViewModel& model, ColumnBrowserHooks hooks, QWidget* parent = nullptr);
  ~ColumnBrowserView() override;

  QColumnView* columns() const { return columns_; }
  const std::shared_ptr<ColumnBrowserModel>& logic() const { return logic_; }
  // The menu for the row at `point` (in the column view's viewport); empty for no row.
  QMenu* makeContextMenu(const QPoint& point);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  static int columnWidth(int areaWidth);
  std::vector<const ColumnBrowserNodeBox*> selectedBoxes() const override;
  void reloadColumnZero(const std::function<void()>& whileEmpty) override;
  void showSelection(const std::vector<std::size_t>& indexPath) override;
  void focus() override;

  ColumnBrowserInputs currentInputs() const;
  // The row the menu is for: the one clicked, else the clicked column's selected row, else the
  // selection when no column was clicked.
  QModelIndex menuIndex(const QPoint& point) const;
  void scheduleRefresh();
  void showWhetherEmpty();
  void refresh();
  void selected(const QModelIndex& index);
  void activated(const QModelIndex& index);

  Executor& mainQueue_;
  ViewerViewModel& model_;
  ColumnBrowserHooks hooks_;
  std::shared_ptr<ColumnBrowserModel> logic_;
  QColumnView* columns_ = nullptr;
  QLabel* emptyNotice_ = nullptr;  // in place of the columns when the folder holds nothing
  ColumnBrowserItemModel* items_ = nullptr;
  bool refreshPending_ = false;
  bool applyingSelection_ = false;
  ObservationToken modelChanges_;
};

}  // namespace quorrel
