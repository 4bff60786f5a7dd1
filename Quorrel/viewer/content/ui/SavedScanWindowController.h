#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "Quorrel/coordinator/CoordinatedWindow.h"
#include "Quorrel/savedscans/SavedScanFileWorkflow.h"
#include "Quorrel/viewer/content/ViewerCommands.h"
#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

class ViewerRootView;

// The read-only window of an opened saved scan: the viewer's content over a model without a
// volume actor, so the tree can be browsed, searched and filtered while everything that would
// rescan or touch files is off. Its Search & Filter window is its own and closes with it. Main
// queue only.
class SavedScanWindowController final : public QObject, public CoordinatedWindow {
 public:
  static constexpr int contentWidth = 1360;
  static constexpr int contentHeight = 840;
  static constexpr int minimumWidth = 1100;
  static constexpr int minimumHeight = 660;

  struct Services {
    Executor& mainQueue;
    Clock& clock;
    std::shared_ptr<UserDefaults> settings;
    NotificationCenter& notifications;
    ViewerSlotFactories slotFactories;  // the volume rail is left out: a document has no volumes
    ViewerAuxiliaryWindows::Factories auxiliaryWindows = {};  // only Search & Filter is used
    // The saved filters and recent searches every window shares; none: this window's own, in memory.
    std::shared_ptr<InvestigationFilterStore> investigationFilterStore = {};
    // The app's main menu for this window, made as its content is laid out; none: no menu bar.
    std::function<QWidget*(SavedScanWindowController&)> makeMenuBar = {};
    // Under the test harness the window is shown but never raised nor made the key window.
    bool underTestHarness = false;
  };

  SavedScanWindowController(Services services, PreparedSavedScanImport prepared);
  ~SavedScanWindowController() override;

  static QString title(const std::string& sourceLabel);

  // The first show makes the content over turns of the main queue (the toolbar, the
  // visualisation row, the file browser pane and status bar, the menu bar, the show), so that none
  // holds the queue for long, and shows the window in the last.
  void showWindow();
  void bringToFront() override;
  void closeWindow() override;
  void setOnWindowWillClose(std::function<void()> closed) override { onWindowWillClose_ = std::move(closed); }

  QWidget* window() const { return window_; }
  const std::shared_ptr<ViewerViewModel>& model() const { return model_; }
  ViewerRootView* content() const { return content_; }
  QAction* action(ViewerCommand command) const { return actions_[static_cast<std::size_t>(command)]; }
  ViewerCommands& commands() { return *commands_; }
  void refreshCommandStates();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void makeCommandActions();
  // The next part of the content, made on a later turn.
  void continueMaking();
  void makeNextPart();
  void makeContent();
  void layOutContent();
  void windowClosed();

  Services services_;
  std::shared_ptr<ViewerViewModel> model_;
  ViewerRenderRequests* requests_ = nullptr;  // owned by the model
  QPointer<QWidget> window_;
  ViewerRootView* content_ = nullptr;
  bool closed_ = false;
  bool making_ = false;
  bool bringsToFrontWhenMade_ = false;
  ViewerAuxiliaryWindows auxiliaryWindows_;
  std::unique_ptr<ViewerCommands> commands_;
  std::array<QAction*, viewerCommandCount> actions_{};
  std::function<void()> onWindowWillClose_;
};

}  // namespace quorrel
