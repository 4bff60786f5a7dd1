#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorrel/coverageviews/UnreadableItemsWindowViewModel.h"
#include "platform/defaults/UserDefaults.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace quorrel {

class UnreadableItemsTableModel;

// What Reveal in File Manager and Rescan do with the chosen paths.
struct UnreadableItemsViewActions {
  std::function<void(const std::vector<std::string>& paths)> reveal;
  std::function<void(const std::vector<std::string>& paths)> rescan;
};

// The "Unreadable Items — <root>" window, 900 × 560 (700 × 430 at least): the unreadable paths of
// one scan with their reasons, and Reveal in File Manager and Rescan for the selected ones. It
// shows the snapshot it was last given; closing hides it, and show() brings it back. Main queue only.
class UnreadableItemsWindow final : public QWidget {
 public:
  UnreadableItemsWindow(UnreadableItemsSnapshot snapshot, const std::string& volumeName,
                        UnreadableItemsViewActions actions, std::shared_ptr<UserDefaults> settings);

  // Takes the snapshot, then shows the window in front.
  void show(UnreadableItemsSnapshot snapshot);
  // A newer snapshot of the same scan (a rescan read some of the items): an open window lists it
  // where it stands, without coming forward; a hidden one takes it at its next show().
  void follow(UnreadableItemsSnapshot snapshot);

  const UnreadableItemsWindowViewModel& viewModel() const { return model_; }
  QTableView* table() const { return table_; }
  QCheckBox* toggle() const { return toggle_; }
  QPushButton* revealButton() const { return reveal_; }
  QPushButton* rescanButton() const { return rescan_; }

 private:
  QWidget* makeHeader();
  QWidget* makeFooter();
  void refresh();
  void tableSelectionChanged();
  void showContextMenu(const QPoint& position);

  UnreadableItemsWindowViewModel model_;
  const std::string volumeName_;
  UnreadableItemsViewActions actions_;
  std::shared_ptr<UserDefaults> settings_;
  UnreadableItemsTableModel* rows_ = nullptr;
  QTableView* table_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* headline_ = nullptr;
  QLabel* placeholder_ = nullptr;
  QLabel* footerSymbol_ = nullptr;
  QLabel* footerNote_ = nullptr;
  QLabel* selectionSummary_ = nullptr;
  QCheckBox* toggle_ = nullptr;
  QPushButton* reveal_ = nullptr;
  QPushButton* rescan_ = nullptr;
  bool showingSelection_ = false;
};

}  // namespace quorrel
