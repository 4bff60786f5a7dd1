#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/viewer/browsers/FileTreeSidePaneModel.h"
#include "Quorrel/viewer/browsers/ui/FileTreeRowDelegate.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationToken.h"

class QLabel;
class QListView;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QBoxLayout;
class QHBoxLayout;

namespace quorrel {

class FileTreeRowItemModel;
class PathChainView;
class ViewerViewModel;

// What the window gives its file list besides the view model.
struct FileTreeSidePaneHooks {
  std::function<void(ActionRequest)> onContextMenu = {};                   // a file action chosen in a menu
  std::function<NodeContextMenu::Environment()> menuEnvironment = {};      // asked at each opening
  std::function<InvestigationPresentationState()> investigation = {};     // the active filter; unset: none
  std::function<void(const std::string& path)> preview = {};              // Space; unset: none
  std::function<bool()> reduceMotion = {};                                 // the desktop's setting; unset: off
  // Posted with this viewer's identity as its object, it moves the keyboard focus into the list.
  std::string focusRequestNotification = {};
};

// The file list under a viewer's visualisation: the children of the browsed folder as a details
// list or as lanes down to the focused item, with a path chain above. The logic is the side pane
// model's; this widget draws it and forwards clicks and keys. Main queue only.
class FileTreeSidePaneView final : public QWidget {
 public:
  struct Services {
    Executor& mainQueue;
    Executor& background;
    Clock& clock;
    std::shared_ptr<UserDefaults> settings;
    NotificationCenter& notifications;
  };

  // `showsBottomPathChain`: at the bottom, a grip and a path chain row above the list; a viewer
  // whose path bar already shows the path leaves them out.
  FileTreeSidePaneView(Services services, ViewerViewModel& model, FileTreeSidePaneHooks hooks,
                       FileTreeSidePanePlacement placement, QWidget* parent = nullptr,
                       bool showsBottomPathChain = true);
  ~FileTreeSidePaneView() override;

  const FileTreeSidePaneModel& logic() const { return *logic_; }
  QListView* list() const { return list_; }
  // Keyboard focus into the list the pane shows (the first lane for the column browser).
  void focusList();
  // The list view of each lane shown, the listed folder's first.
  std::vector<QListView*> laneLists() const;
  // The menu for the row at `point` of `list`'s viewport; for no row, the side list's is the
  // listed folder's and the others' is empty.
  QMenu* makeContextMenu(QListView* list, const QPoint& point);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeHeaderBar();
  void fitHeaderBar();
  QWidget* makeColumnHeader(QWidget* parent, bool fixedSizeColumn) const;
  QWidget* makeDetailsPage();
  QWidget* makeLanesPage();
  QWidget* makeNoticeRow();
  QListView* makeList(QWidget* parent, FileTreeRowDelegate::Form form);
  void watch(QListView* list);
  void scheduleRefresh();
  void refresh();
  void showRows();
  void showLanes();
  void showChain(bool animated);
  void setStyle(FileBrowserDisplayStyle style);
  bool isLaneList(const QObject* watched) const;
  std::vector<std::string> pathsOf(QListView* list) const;

  Services services_;
  ViewerViewModel& model_;
  FileTreeSidePaneHooks hooks_;
  FileTreeSidePanePlacement placement_;
  std::unique_ptr<FileTreeSidePaneModel> logic_;
  PathChainView* chain_ = nullptr;
  QWidget* noticeRow_ = nullptr;
  QWidget* lanesPage_ = nullptr;
  QLabel* notice_ = nullptr;
  QStackedWidget* styles_ = nullptr;
  QBoxLayout* headerLayout_ = nullptr;
  QWidget* headerTitle_ = nullptr;
  QWidget* headerPicker_ = nullptr;
  QLabel* modelStorageBadge_ = nullptr;
  QToolButton* detailsChoice_ = nullptr;
  QToolButton* columnsChoice_ = nullptr;
  QToolButton* parentEntry_ = nullptr;
  QListView* list_ = nullptr;
  FileTreeRowItemModel* rows_ = nullptr;
  QLabel* emptyMessage_ = nullptr;
  QScrollArea* lanesArea_ = nullptr;
  QWidget* lanesStrip_ = nullptr;
  QHBoxLayout* lanesLayout_ = nullptr;
  QLabel* lanesEmptyMessage_ = nullptr;
  std::vector<QListView*> lanes_;
  std::optional<std::string> lastSelectedPath_;
  bool refreshPending_ = false;
  ObservationToken modelChanges_;
  std::vector<NotificationObserverToken> settingsChanges_;
};

}  // namespace quorrel
