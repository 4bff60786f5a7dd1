#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/app/AppDelegate.h"
#include "Quorrel/app/ApplicationLaunchOrigin.h"
#include "Quorrel/app/StandardAppServices.h"
#include "Quorrel/app/ui/AppWindowPresenter.h"
#include "Quorrel/app/ui/MainMenuBar.h"
#include "Quorrel/app/ui/MainMenuKeys.h"
#include "Quorrel/app/ui/ScanSourceWindowMakers.h"
#include "Quorrel/analytics/ui/AnalyticsInspectorWindow.h"
#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"
#include "Quorrel/guide/FeatureGuideProgressStore.h"
#include "Quorrel/appicon/render/DockIconRenderer.h"
#include "Quorrel/savedscans/GrowthBaselineUpkeep.h"
#include "Quorrel/savedscans/SavedScanFileOperation.h"
#include "Quorrel/search/InvestigationFilterStore.h"
#include "Quorrel/settings/ui/SettingsWindowController.h"
#include "Quorrel/viewer/content/ui/SavedScanWindowController.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {

// Every part of the running app, made in start-up order and kept for the run: the menus, the
// viewer and saved-scan windows' services, the app's services (coordinator, tray, command-line
// service), the Settings window, the window presenter and, last, the app delegate that drives
// them. Each area's wiring is one named function below. The parts reach each other through this
// object, so one made early may call one made later once the run has started. Made after the
// toolkit and the preference session; destroyed, in the reverse order, before the toolkit.
class AppComposition {
 public:
  AppComposition(MainQueue& mainQueue, const LaunchEnvironment& launchEnvironment);
  AppComposition(const AppComposition&) = delete;
  AppComposition& operator=(const AppComposition&) = delete;

  AppDelegate& delegate() const { return *delegate_; }
  std::weak_ptr<AppDelegate> weakDelegate() const { return weakDelegate_; }

 private:
  // The main menu every main window carries; a viewer's items are the window's own actions.
  QWidget* appMenuBar(QWidget& window, MainMenuBarSources sources);
  template <class Controller>
  QWidget* viewerMenuBar(Controller& controller);
  // "Watch this whole volume?", asked by the tray's presenter (the test harness answers yes).
  void askWholeVolumeWatch(std::function<void(bool)> answered);
  std::shared_ptr<AppCoordinator> coordinator() const;
  void performMenuCommand(AppMenuCommand command);

  ScanSourceWindowMakers makeScanSourceWindows();
  ViewerSlotFactories makeSlotFactories();
  ViewerAuxiliaryWindows::Factories makeAuxiliaryWindows();
  SavedScanWindowController::Services makeSavedScanWindowServices();
  ViewerWindowController::Services makeViewerWindowServices();
  StandardAppServices::Dependencies appServiceDependencies();
  std::unique_ptr<StatusMenuPresence> makeStatusMenu(StatusMenuActions actions);
  std::shared_ptr<CoordinatedWindow> makeDuplicateAnalysisWindow(const std::string& rootPath,
                                                                 std::shared_ptr<DuplicateAnalysisViewerLink> link);
  SettingsTabServices settingsTabServices();
  void showAnalyticsInspector();
  AppWindowPresenter::Actions presenterActions();
  AppDelegateEnvironment delegateEnvironment(const LaunchEnvironment& launchEnvironment);

  MainQueue& mainQueue_;
  std::weak_ptr<AppDelegate> weakDelegate_;  // empty until the delegate is made, last
  // The Growth limits' clean-ups, and the Growth settings' own, for the whole run.
  const std::unique_ptr<GrowthBaselineUpkeep> growthUpkeep_;
  DockIconRenderer dockIconRenderer_;
  const std::shared_ptr<QuickLookCoordinator> quickLook_;
  // Made later than the windows' services, which reach it once the app has started it.
  std::shared_ptr<StandardAppServices> services_;
  // Made later than the services, and earlier than the tray the services make.
  std::shared_ptr<AppWindowPresenter> trayPresenter_;
  std::shared_ptr<const FeatureGuideProgressStore> trayFeatureGuideProgress_;
  const ScanSourceWindowMakers scanSourceWindows_;
  const ViewerSlotFactories slotFactories_;
  const ViewerAuxiliaryWindows::Factories auxiliaryWindows_;
  // One library of saved filters and recent searches for every window, in the session's defaults.
  const std::shared_ptr<InvestigationFilterStore> investigationFilterStore_;
  const std::shared_ptr<SavedScanFileOperation> savedScanFiles_;
  const SavedScanWindowController::Services savedScanWindowServices_;
  const ViewerWindowController::Services viewerWindowServices_;
  std::unique_ptr<AnalyticsInspectorPresenter> analyticsInspector_;  // made on the first "View Analytics Data…"
  SettingsWindowController settingsWindow_;
  const std::shared_ptr<AppWindowPresenter> presenter_;
  std::shared_ptr<AppDelegate> delegate_;
  // The menu's keys in windows without a menu bar of their own.
  const MainMenuKeys menuKeysElsewhere_;
};

}  // namespace quorrel
