#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsActivityTasks.h"
#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/analytics/AnalyticsRuntime.h"
#include "Quorrel/app/AppDelegateServices.h"
#include "Quorrel/app/ApplicationLaunchOrigin.h"
#include "Quorrel/app/ApplicationTerminationCoordinator.h"
#include "Quorrel/app/LaunchRequest.h"
#include "Quorrel/app/LaunchSurfaceDecision.h"
#include "Quorrel/app/MainMenuModel.h"
#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/guide/FeatureGuideProgressStore.h"
#include "Quorrel/savedscans/SavedScanOpenRequestQueue.h"
#include "Quorrel/tray/StatusMenuCommands.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// What the delegate learns about this launch and this process, fixed at start.
struct AppDelegateEnvironment {
  ApplicationLaunchOrigin origin = ApplicationLaunchOrigin::commandLine;
  ApplicationLaunchTrigger trigger = ApplicationLaunchTrigger::user;
  bool isRecoverySession = false;
  bool isUnderTestHarness = false;
  // Whether the status item shows now (a tray exists and the presentation mode shows it); none:
  // it does. Without it nothing waits for the status menu, and no window is the last left.
  std::function<bool()> statusItemShows;
  DistributionMode distributionMode = DistributionMode::development;
  std::shared_ptr<UserDefaults> defaults;  // the preference session's store
  // Where other parts of the app ask the delegate for a window.
  NotificationCenter* notifications = &NotificationCenter::defaultCenter();
  std::function<bool()> firstRunMarkerExists;
  std::function<std::expected<void, FileError>()> writeFirstRunMarker;
  // The Feature Guide's progress; none keeps nothing (every topic stays new).
  std::shared_ptr<const FeatureGuideProgressStore> featureGuideProgress;
  // Lists the mounted volumes, hidden ones included; the answer on the main queue.
  std::function<void(std::function<void(std::vector<VolumeInfo>)>)> listVolumes;
  // The Feature Guide topics still to show, in guide order.
  std::function<std::vector<FeatureGuideTopic>()> pendingTopics;
  // Tells the event loop to go on quitting (the positive reply to a quit request).
  std::function<void()> terminate;
  // Runs its task once no saved-scan save or open runs (none: at once).
  std::function<void(Task available)> waitForSavedScanOperations;
  // Empties the Recovery Mode settings domain in a Recovery session.
  std::function<void()> discardRecoveryPreferences;
  // Makes the analytics service and its companions; none: analytics runs without a service.
  std::function<std::expected<AnalyticsRuntime::Components, AnalyticsRuntimeError>()> makeAnalytics;
  // The snapshot of an update surface made for the main menu alone, before the coordinator's exists.
  std::function<SoftwareUpdateSnapshot()> provisionalUpdateSnapshot;
  // The settings window (About is one of its sections) is built; until then its items are disabled.
  bool hasSettingsWindow = false;
};

enum class TerminationReply { now, later };

// The app's lifecycle: owns every long-lived service, builds them in order once launching has
// finished, decides and shows the first window, routes what later launches and the status menu
// ask, and runs the ordered shutdown when the app quits. Main queue only.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
 public:
  static std::shared_ptr<AppDelegate> make(AppDelegateEnvironment environment, std::shared_ptr<AppServiceFactory> factory,
                                           std::shared_ptr<LaunchSurfacePresenter> presenter, Executor& mainQueue,
                                           Clock& clock);

  // The launch sequence: analytics, the taskbar icon, the decision, the service graph, the first
  // window, then what the launch itself asked to open.
  void applicationDidFinishLaunching(const LaunchRequest& launchRequest = {});

  // A later launch's request: folders are opened, saved scans queued; asking for nothing reopens.
  void handleLaunchRequest(const LaunchRequest& request);
  // The user started the app again: the deferred first window, else the last window brought to
  // the front, else the picker.
  void reopen();
  // The app's last window closed. Without a status item the user would be left with nothing on
  // screen: the picker comes back, and the picker dismissed by the user quits.
  void noWindowLeft(bool pickerDismissed);

  void showScanLocationPicker(bool automatic);

  // The Feature Guide: the first run's initial setup, the guide for new topics (unless a saved
  // scan was asked for while the volumes were listed) and the guide on request (all topics, no
  // Later or Never).
  void presentInitialSetup();
  void presentFeatureGuide(std::vector<FeatureGuideTopic> topics);
  void reopenFeatureGuide();
  const std::shared_ptr<OnboardingViewModel>& featureGuide() const { return featureGuide_; }
  void openSavedScans(const std::vector<std::string>& paths);
  void presentDeferredFirstSurfaces(bool automatic);
  // The Memory Timeline command: the coordinator's window; nothing before the coordinator exists.
  void showMemoryTimelineWindow();

  // What the main menu shows now, and what its delegate commands do. Commands that need a service
  // do nothing before it exists.
  MainMenuInputs mainMenuInputs() const;
  void performMenuCommand(AppMenuCommand command);

  // Every quit (the status menu, the keyboard, a signal, the session) asks here first.
  TerminationReply applicationShouldTerminate();
  // The last, synchronous clean-up once the event loop is ending.
  void applicationWillTerminate();
  bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

  // The quit of the status menu: asks, and goes on quitting at once when told so.
  void requestQuit();

  // The requests other windows post: the status menu's (StatusMenuCommands.h) and
  // settings_notifications::openSettingsSectionRequested, with the section in "section".

  const std::shared_ptr<AnalyticsController>& analyticsController() const { return analyticsController_; }
  const std::shared_ptr<AnalyticsActivityTasks>& analyticsTasks() const { return analyticsTasks_; }
  const std::optional<LaunchSurfaceDecision>& launchDecision() const { return launchDecision_; }
  bool firstInteractionSurfacesPending() const { return firstInteractionSurfacesPending_; }
  bool hasCoordinator() const { return coordinator_ != nullptr; }
  bool hasCommandLineService() const { return commandLineService_ != nullptr; }
  bool hasStatusMenu() const { return statusMenu_ != nullptr; }
  bool hasTerminationStarted() const { return termination_ && termination_->hasStarted(); }
  SavedScanOpenRequestQueue& savedScanOpenRequests();

 private:
  AppDelegate(AppDelegateEnvironment environment, std::shared_ptr<AppServiceFactory> factory,
              std::shared_ptr<LaunchSurfacePresenter> presenter, Executor& mainQueue, Clock& clock);

  void startAnalytics();
  void observeRequests();
  void openSettingsSection(const Notification& notification);
  void chooseSavedScanToOpen();
  std::shared_ptr<OnboardingViewModel> makeFeatureGuide(OnboardingViewModel::Arguments arguments);
  void showFeatureGuide(std::shared_ptr<OnboardingViewModel> model);
  void closeFeatureGuide();
  void featureGuideTopicSeen(FeatureGuideTopic topic);
  void finishInitialSetup(const FeatureGuideCompletion& completion);
  void finishNewFeaturesGuide(bool hideUntilNewFeatures);
  void finishReopenedFeatureGuide(const FeatureGuideCompletion& completion);
  void postponeFeatureGuide();
  void declineAutomaticFeatureGuide();
  void storeHideUntilNewFeatures(bool hide);
  void acknowledgeAnalyticsDisclosureIfNeeded();
  // Applies the choices of the guide on request to the volumes still mounted.
  void applyMountedVolumeSelections(VolumeSelections selections);
  void applyVolumeSelections(VolumeSelections selections, bool stopWatchingSkipped);
  LaunchSurfaceDecision decideLaunchSurfaces();
  LaunchSurfaceInputs gatherInputs() const;
  void buildServiceGraph();
  void presentFirstSurfaces(const LaunchSurfaceDecision& decision);
  bool statusItemShows() const;
  // Opens a folder a launch named; one that cannot be opened is told in an alert.
  void openLaunchFolder(const std::string& folder);
  bool savedScansComeFirst() const;
  void statusMenuInteractionEnded(bool sentAction);
  void openSavedScanRequest(const std::string& path, Task done);
  void waitForSavedScanOperations(Task available);
  void performShutdownWork(Task done);
  ApplicationTerminationCoordinator& terminationCoordinator();

  AppDelegateEnvironment environment_;
  std::shared_ptr<AppServiceFactory> factory_;
  std::shared_ptr<LaunchSurfacePresenter> presenter_;
  Executor& mainQueue_;
  Clock& clock_;

  std::optional<AnalyticsRuntime::Components> analytics_;
  std::shared_ptr<AnalyticsController> analyticsController_;
  std::shared_ptr<AnalyticsActivityTasks> analyticsTasks_;  // with a recorder only
  std::shared_ptr<LaunchedCoordinator> coordinator_;
  std::shared_ptr<CommandLineServiceControl> commandLineService_;
  std::unique_ptr<StatusMenuPresence> statusMenu_;
  std::unique_ptr<PresentationModeController> presentationMode_;  // after the status menu it steers
  std::shared_ptr<ApplicationTerminationCoordinator> termination_;
  std::unique_ptr<SavedScanOpenRequestQueue> savedScanOpenRequests_;
  std::optional<LaunchSurfaceDecision> launchDecision_;
  std::shared_ptr<OnboardingViewModel> featureGuide_;
  bool firstInteractionSurfacesPending_ = false;
  bool statusMenuSentAction_ = false;
  std::vector<NotificationObserverToken> requestObservers_;
};

}  // namespace quorrel
