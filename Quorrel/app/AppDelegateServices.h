#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/app/FeatureGuideTopic.h"
#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/menubar/PresentationModeController.h"
#include "Quorrel/preferences/SettingsSection.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// The seams of the application delegate: what it asks of the services it builds and of the
// windows it shows. The app fills them with the real coordinator, CLI service, tray and windows; a
// test fills them with fakes that record what was asked.

// The app coordinator as the delegate uses it.
class LaunchedCoordinator {
 public:
  virtual ~LaunchedCoordinator() = default;
  // Stops scans, watches and volume monitoring; `done` on the main queue.
  virtual void shutDown(Task done) = 0;
  // Opens a folder as the command line or a later launch asked.
  virtual void openScanTarget(const std::string& folder) = 0;
  // A viewer is open or a volume is tracked.
  virtual bool tracksAnyVolume() const = 0;
  virtual bool hasSavedScanViewer() const = 0;
  virtual std::optional<std::string> authorizationErrorMessage() const = 0;
  // Opens a saved scan read-only; `opened` on the main queue says whether it opened.
  virtual void openSavedScan(const std::string& path, std::function<void(bool opened)> opened) = 0;
};

// The local command-line service.
class CommandLineServiceControl {
 public:
  virtual ~CommandLineServiceControl() = default;
  // Stops the listener, then the registrar (the endpoint descriptor and the owner lock); `done`
  // on the main queue. A second call does nothing harmful.
  virtual void stop(Task done) = 0;
};

// The status item (tray icon) and its menu.
class StatusMenuPresence {
 public:
  virtual ~StatusMenuPresence() = default;
  virtual void setVisible(bool visible) = 0;
};

// What the status menu does; `menuInteractionEnded` after the menu closed, whether or not one of
// its items was chosen.
struct StatusMenuActions {
  std::function<void()> scanLocation;
  std::function<void()> quit;
  std::function<void()> menuInteractionEnded;
};

// What the service graph is told to build the coordinator with.
struct CoordinatorRequest {
  DistributionMode distributionMode = DistributionMode::development;
  bool isRecoverySession = false;
  bool scanCrashLoopProtection = true;
  std::shared_ptr<AnalyticsController> analytics;
  std::shared_ptr<AnalyticsActivityRecorder> analyticsActivity;  // what each viewer's activity adds to
};

// Builds the long-lived services, each in its step of the service graph.
class AppServiceFactory {
 public:
  virtual ~AppServiceFactory() = default;
  // Reads the settings whose first read migrates them.
  virtual void migrateSettings() = 0;
  // Makes the mount monitor, the path resolver and the coordinator over them, and starts it.
  virtual std::shared_ptr<LaunchedCoordinator> startCoordinator(const CoordinatorRequest& request) = 0;
  // Makes and starts the local command-line service; its failures go to the diagnostics log.
  virtual std::shared_ptr<CommandLineServiceControl> startCommandLineService(LaunchedCoordinator& coordinator) = 0;
  virtual std::unique_ptr<StatusMenuPresence> makeStatusMenu(StatusMenuActions actions) = 0;
  // Shows or hides the status item as the presentation-mode setting says, now and after each
  // change, for as long as the returned controller lives (none: applied once).
  virtual std::unique_ptr<PresentationModeController> followPresentationMode(StatusMenuPresence& statusMenu) = 0;
  // Draws the taskbar icon for the chosen background.
  virtual void setDockIcon() = 0;
};

// The first windows and the alerts of the delegate.
class LaunchSurfacePresenter {
 public:
  virtual ~LaunchSurfacePresenter() = default;
  // Opens the scan location picker, replacing an open one.
  virtual void showScanLocationPicker() = 0;
  virtual void closeScanLocationPicker() = 0;
  virtual void presentInitialSetup() = 0;
  virtual void presentFeatureGuide(const std::vector<FeatureGuideTopic>& topics) = 0;
  virtual void closeFeatureGuide() = 0;
  virtual bool hasVisibleWindow() const = 0;
  // An alert with one button; `dismissed` once it is closed.
  virtual void showAlert(const std::string& message, const std::string& informativeText, Task dismissed) = 0;
  // Asks for a saved-scan file; `chosen` with its path, or nothing when cancelled.
  virtual void chooseSavedScan(std::function<void(std::optional<std::string> path)> chosen) = 0;
  virtual void openSettings(SettingsSection section) = 0;
};

}  // namespace quorrel
