#pragma once

#include <functional>
#include <memory>

#include "Quorrel/app/AppDelegateServices.h"
#include "Quorrel/analytics/QuorrelCLIAnalyticsRouting.h"
#include "Quorrel/cliservice/QuorrelCLIActivityRecording.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The app's real services: the coordinator over the mounted volumes, the local command-line
// service, and what the windowing side gives (the tray, the taskbar icon, the viewer).
class StandardAppServices final : public AppServiceFactory {
 public:
  struct Dependencies {
    Executor& mainQueue;
    std::shared_ptr<UserDefaults> defaults;  // the preference session's store
    // Carries out the command-line tool's commands over the coordinator.
    std::function<std::shared_ptr<QuorrelCLICommandHandling>(const std::shared_ptr<AppCoordinator>&,
                                                             std::shared_ptr<QuorrelCLIAnalyticsRouting>)>
        commandHandling;
    std::function<std::unique_ptr<StatusMenuPresence>(StatusMenuActions)> makeStatusMenu;
    // "Watch this whole volume?" for the coordinator's own Watch paths; answered later.
    std::function<void(std::function<void(bool confirmed)> answered)> confirmWholeVolumeWatch;
    std::function<void()> setDockIcon;
    // Brings the app's front window forward; whether the desktop shows a tray (none: it does).
    std::function<void()> activateApplication;
    std::function<bool()> isTrayAvailable;
    SystemWakeSource wakeSource;
    std::shared_ptr<WatchFatigueNotifying> watchFatigueNotifier;
    // Makes a root's viewer window over the coordinator's actor; none when headless.
    std::function<std::shared_ptr<CoordinatedViewer>(ViewerWindowRequest request)> makeViewerWindow;
    std::function<HostedWindowIdentity()> keyWindow;
    AppCoordinatorServices::HostedWindowMaker makeScanPlaceholderWindow;
    AppCoordinatorServices::HostedWindowMaker makeForgottenScanWindow;
    // Asks before a location paused by crash-loop protection is scanned; none: it stays paused.
    std::shared_ptr<ScanCrashLoopWarningPresenting> scanCrashLoopWarning;
    // The modal chooser of a folder or volume to grant, for the distribution that scans only
    // granted locations; none: nothing is asked.
    std::function<std::optional<std::string>(const std::optional<std::string>& startingAt)> chooseAuthorizedRoot;
    std::function<std::shared_ptr<MemoryTimelineWindowHosting>(std::shared_ptr<MemoryTimelineWindowViewModel>)>
        makeMemoryTimelineWindow;
    // Saved scans: the app's one runner, and the windows of an opened saved scan and of a root's
    // verified duplicates (none when headless).
    std::shared_ptr<SavedScanFileOperation> savedScanFiles = nullptr;
    std::function<std::shared_ptr<CoordinatedWindow>(PreparedSavedScanImport)> makeSavedScanWindow = nullptr;
    std::function<std::shared_ptr<CoordinatedWindow>(const std::string&, std::shared_ptr<DuplicateAnalysisViewerLink>)>
        makeDuplicateAnalysisWindow = nullptr;
  };

  explicit StandardAppServices(Dependencies dependencies);

  void migrateSettings() override;
  std::shared_ptr<LaunchedCoordinator> startCoordinator(const CoordinatorRequest& request) override;
  std::shared_ptr<CommandLineServiceControl> startCommandLineService(LaunchedCoordinator& coordinator) override;
  std::unique_ptr<StatusMenuPresence> makeStatusMenu(StatusMenuActions actions) override;
  std::unique_ptr<PresentationModeController> followPresentationMode(StatusMenuPresence& statusMenu) override;
  void setDockIcon() override;

  // The coordinator once started; none before.
  const std::shared_ptr<AppCoordinator>& coordinator() const { return coordinator_; }

 private:
  Dependencies dependencies_;
  std::shared_ptr<AppCoordinator> coordinator_;
  // The analytics the command line may steer; none in a Recovery session.
  std::shared_ptr<QuorrelCLIAnalyticsRouting> commandLineAnalytics_;
  // Where the tool's use is counted; none without an activity recorder.
  std::shared_ptr<QuorrelCLIActivityRecording> commandLineActivity_;
};

}  // namespace quorrel
