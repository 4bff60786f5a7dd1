#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/coordinator/ViewerWindowHosting.h"
#include "Quorrel/coverageviews/UnreadableItemsEnvironmentActions.h"
#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"
#include "Quorrel/viewer/content/ui/ScanStatusLineView.h"
#include "Quorrel/viewer/content/ui/ViewerToolbarView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "Quorrel/viewer/window/InvestigationHistory.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"
#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"
#include "Quorrel/viewer/content/CompletedScanSave.h"
#include "Quorrel/viewer/content/ViewerCommands.h"
#include "Quorrel/viewer/window/ViewerWindowFrameStore.h"
#include "core/coverage/ScanRootKind.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

class ViewerPresentationForwarding;
class ViewerRootView;
class UnreadableItemsWindow;

// One viewer window: the window of one scan root, its model, and the forwarding that carries the
// root's volume actor into that model once the window is first shown. It watches the app's
// events for its own window only: Space previews the selection, the mouse's Back and Forward
// buttons step the history; everything else, and every other window's events, pass. Closing
// saves the frame and tears down in order; a window that owns its actor reports its close only
// after the actor shut down. Its window can move to another root's controller (and another's
// to it), so that one window shows each root in turn. Main queue only.
class ViewerWindowController final : public QObject, public ViewerWindowHosting {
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
    std::shared_ptr<QuickLookCoordinator> quickLook;
    std::optional<ViewerWindowFrameStore> frames;  // none: the window is placed but remembers nothing
    ViewerSlotFactories slotFactories;
    // What the mouse's Back and Forward buttons do.
    std::function<void(ViewerViewModel&, HistoryStep)> navigateHistory = [](ViewerViewModel& model, HistoryStep step) {
      model.navigation().navigateHistory(step);
    };
    std::optional<BaselineStore> baselineStore = {};  // where starting scans go; none: the user's store
    // The windows of other subsystems, each absent until its subsystem is built (its command is
    // then disabled), and the app's verified-duplicates window and saved-scan saving.
    ViewerAuxiliaryWindows::Factories auxiliaryWindows = {};
    // The item inspector, made with how it opens this window's Unreadable Items; when set, it
    // takes the inspector's place among the windows above.
    std::function<std::unique_ptr<ViewerAuxiliaryWindow>(ViewerViewModel&, UnreadableItemsEnvironmentActions)>
        inspectorWindow = {};
    std::function<void(const std::string& rootPath)> showDuplicateAnalysis = {};
    // The app's main menu for this window, made as its content is laid out; none: no menu bar.
    std::function<QWidget*(ViewerWindowController&)> makeMenuBar = {};
    // The app's coordinator once it exists (the status line's memory indicator), and the Help
    // opener; none leaves those controls out or inert.
    std::function<std::shared_ptr<AppCoordinator>()> coordinator = {};
    std::function<void(std::string_view anchor)> openHelpAnchor = {};
    std::function<void()> openExclusionSettings = {};  // the settings window's Exclusions; none: disabled
    // Saving the completed scan: the app's saved-scan runner (none: saving is unavailable), the
    // save dialog and the update gate, as CompletedScanSave takes them.
    std::shared_ptr<SavedScanFileOperation> savedScanFiles = {};
    std::function<std::optional<std::string>(const std::string& defaultName)> chooseSavedScanDestination = {};
    std::function<std::shared_ptr<UpdateInstallSafetyGate>()> updateInstallSafetyGate = {};
    // The saved filters and recent searches every window shares; none: this window's own, in memory.
    std::shared_ptr<InvestigationFilterStore> investigationFilterStore = {};
    // Under the test harness a window is shown but never raised nor made the key window.
    bool underTestHarness = false;
  };

  struct Arguments {
    std::string rootPath;
    std::shared_ptr<CoordinatedVolumeActor> volumeActor;
    bool ownsActor = false;
    bool isSnapshotTier = false;
    bool startsActorOnShow = true;
    std::shared_ptr<OperationAccessContext> operationAccessContext;
    std::optional<std::string> storageCapacityRootPath;
    std::optional<ScanRootKind> storageScanRootKind;
  };

  ViewerWindowController(Services services, Arguments arguments);
  ~ViewerWindowController() override;

  // The first show installs the content and starts the forwarding; every show installs the
  // event filter unless it is already there.
  void showWindow() override;
  void closeWindow() override;
  void bringToFront() override;
  // Gives the window up with its frame, tearing this controller down as a close would, but
  // reporting no close; none for a window that owns its actor.
  std::optional<DetachedHostedWindow> detachWindow() override;
  // Takes over another controller's window before the first show, titled for this root.
  void adoptWindow(DetachedHostedWindow window) override;
  HostedWindowIdentity windowIdentity() const override { return window_.data(); }
  void setOnWindowWillClose(std::function<void()> closed) override { onWindowWillClose = std::move(closed); }

  QWidget* window() const { return window_; }
  const std::shared_ptr<ViewerViewModel>& model() const { return model_; }
  ViewerRootView* content() const { return content_; }
  // The model's layout requests, for a view the window does not place itself (the icicle).
  ViewerRenderRequests* requests() const { return requests_; }
  const std::string& rootPath() const { return rootPath_; }

  // The main menu's commands for this window, titled, keyed and enabled as they are now.
  QAction* action(ViewerCommand command) const { return actions_[static_cast<std::size_t>(command)]; }
  ViewerCommands& commands() { return *commands_; }
  // This window's saving of its completed scan; none while saving is unavailable.
  const std::shared_ptr<CompletedScanSave>& completedScanSave() const { return completedScanSave_; }
  // Enables, checks and hides the actions anew; the menu calls it as it opens.
  void refreshCommandStates();

  // How this viewer's views open its Unreadable Items window (made on first use and kept).
  // While it is open it lists the scan's unreadable items as a rescan leaves them; it stays open
  // when the viewer closes.
  UnreadableItemsEnvironmentActions unreadableItemsActions();

  // Called once after the window closed (for an owned actor, after the actor shut down).
  std::function<void()> onWindowWillClose;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The services' windows, with the change log unless they bring their own.
  ViewerAuxiliaryWindows::Factories auxiliaryWindowFactories();
  void makeCommandActions();
  ViewerToolbarHandlers toolbarHandlers();
  ScanStatusLineHandlers statusLineHandlers();
  bool isOwnWindowEvent(QObject* watched) const;
  bool previewSelection();
  void followUnreadableItems();
  void saveFrame();
  void installInvestigationHooks(const std::function<InvestigationPresentationState()>& investigation);
  // The item menus of the visualisations: the build's file actions, previews through Quick Look.
  std::function<NodeContextMenu::Environment()> itemMenuEnvironment() const;
  void windowClosed();
  void teardown();
  void releaseUnreadableItems();

  Services services_;
  const std::string rootPath_;
  const std::shared_ptr<CoordinatedVolumeActor> volumeActor_;
  const bool ownsActor_;
  const bool startsActorOnShow_;
  const std::shared_ptr<OperationAccessContext> accessContext_;
  std::shared_ptr<ViewerViewModel> model_;
  QPointer<QWidget> window_;
  ViewerRootView* content_ = nullptr;
  ViewerRenderRequests* requests_ = nullptr;  // owned by the model
  std::shared_ptr<ViewerPresentationForwarding> forwarding_;
  bool hasStartedForwarding_ = false;
  bool filterInstalled_ = false;
  bool closed_ = false;
  NotificationObserverToken heatmapSetting_;
  std::vector<NotificationObserverToken> settingObservers_;  // Read-Only Mode, the colour legend
  ViewerAuxiliaryWindows auxiliaryWindows_;
  std::shared_ptr<CompletedScanSave> completedScanSave_;
  std::unique_ptr<UnreadableItemsWindow> unreadableItems_;
  std::unique_ptr<ViewerCommands> commands_;
  std::array<QAction*, viewerCommandCount> actions_{};
  ObservationToken commandStateChanges_;
  bool commandRefreshPending_ = false;
};

}  // namespace quorrel
