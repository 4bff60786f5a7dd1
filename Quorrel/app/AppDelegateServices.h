#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/guide/FeatureGuideTopic.h"
#include "Quorrel/guide/OnboardingViewModel.h"
#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "core/volume/records/WatchPerformanceSnapshot.h"
#include "Quorrel/tray/PresentationModeController.h"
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
  // Opens a folder that a launch named; `done` on the main queue with why it did not open, when
  // the person who named it needs telling.
  virtual void openScanTarget(const std::string& folder,
                              std::function<void(std::optional<std::string> failureReason)> done) = 0;
  // A viewer is open or a volume is tracked.
  virtual bool tracksAnyVolume() const = 0;
  // A saved-scan window is open, or a saved scan is being read for one.
  virtual bool hasSavedScanViewer() const = 0;
  virtual std::optional<std::string> authorizationErrorMessage() const = 0;
  // Opens a saved scan read-only; `opened` on the main queue says whether it opened.
  virtual void openSavedScan(const std::string& path, std::function<void(bool opened)> opened) = 0;
  // What the main menu shows of software updates.
  virtual SoftwareUpdateSnapshot softwareUpdateSnapshot() const = 0;
  // The Feature Guide's volume choices, each with the menu as its source.
  virtual bool hasHandle(const std::string& rootPath) const = 0;
  virtual void startWatching(const VolumeInfo& volume) = 0;
  virtual void openViewer(const VolumeInfo& volume) = 0;
  virtual void stopWatching(const VolumeInfo& volume) = 0;
  // The performance of every live Watch (snapshot-tier runtimes are left out), asked one actor
  // after another; `sampled` on the main queue.
  virtual void sampleLiveWatchPerformance(std::function<void(std::vector<WatchPerformanceSnapshot>)> sampled) = 0;
  // Shows the app-wide Memory Timeline window, made on first use and reused after.
  virtual void showMemoryTimelineWindow() = 0;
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
  // The app menu's "Check for Updates…": a check when the update status allows one, and the
  // status menu rebuilt (or marked for it) either way.
  virtual void requestUpdateCheck() = 0;
};

// What the status menu does; `menuInteractionEnded` after the menu closed, whether or not one of
// its items was chosen.
struct StatusMenuActions {
  std::function<void()> scanLocation;
  std::function<void()> quit;
  std::function<void(bool sentAction)> menuInteractionEnded;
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
  // Shows the Feature Guide window of `model`, replacing an open one.
  virtual void showFeatureGuide(std::shared_ptr<OnboardingViewModel> model) = 0;
  virtual void closeFeatureGuide() = 0;
  // "Watch this whole volume?"; `answered` with true for "Start Watch".
  virtual void confirmWholeVolumeWatch(std::function<void(bool confirmed)> answered) = 0;
  virtual bool hasVisibleWindow() const = 0;
  // Brings the window the user used last (else any open one) to the front, un-minimised; false
  // when the app has no window open.
  virtual bool bringLastWindowToFront() = 0;
  // An alert with one button; `dismissed` once it is closed.
  virtual void showAlert(const std::string& message, const std::string& informativeText, Task dismissed) = 0;
  // Asks for a saved-scan file; `chosen` with its path, or nothing when cancelled.
  virtual void chooseSavedScan(std::function<void(std::optional<std::string> path)> chosen) = 0;
  // Shows the settings window at `section`; none keeps the section it shows.
  virtual void openSettings(std::optional<SettingsSection> section) = 0;
  // The one feedback window, made on first use, brought to the front.
  virtual void showFeedbackComposer() = 0;
  // Hides every window of the app (the desktop hides no other app's).
  virtual void hideWindows() = 0;
};

}  // namespace quorrel
