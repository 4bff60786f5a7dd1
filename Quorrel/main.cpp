// QuorrelApp [FOLDER | SAVED-SCAN]... [--recovery-mode] [--menu-bar-only] [--login-item]
//
// The app. One runs per user: a later launch hands its folders and saved scans to the running app
// and exits 0 (2 when it asked for Recovery Mode, which needs a fresh start). SIGTERM and SIGINT
// quit in order, as the status menu's "Quit Quorrel" does.

#include <QApplication>
#include <QSystemTrayIcon>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "Quorrel/AppCommandHandling.h"
#include "Quorrel/access/ui/AuthorizedRootPicker.h"
#include "Quorrel/app/AppDelegate.h"
#include "Quorrel/app/AppInstanceChannel.h"
#include "Quorrel/app/ApplicationLaunchOrigin.h"
#include "Quorrel/app/FirstRunDetector.h"
#include "Quorrel/app/HelpRouter.h"
#include "Quorrel/access/MountedVolumes.h"
#include "Quorrel/app/LaunchPresentation.h"
#include "Quorrel/app/LaunchRequest.h"
#include "Quorrel/app/RecoveryLaunch.h"
#include "Quorrel/app/StandardAppServices.h"
#include "Quorrel/app/TestHarness.h"
#include "Quorrel/app/UITestLaunchConfiguration.h"
#include "Quorrel/app/ui/AppWindowPresenter.h"
#include "Quorrel/app/ui/HelpOpenFailureAlert.h"
#include "Quorrel/app/SettingsRoutingEnvironmentActions.h"
#include "Quorrel/savedscans/GrowthBaselineUpkeep.h"
#include "Quorrel/settings/ui/SettingsWindowController.h"
#include "Quorrel/analytics/ui/AnalyticsInspectorWindow.h"
#include "Quorrel/settings/ClearAllSavedData.h"
#include "Quorrel/settings/CoordinatorSafetyCrashProtection.h"
#include "Quorrel/app/ui/MainMenuBar.h"
#include "Quorrel/app/ui/MainMenuKeys.h"
#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/app/ui/QuitSignalPipe.h"
#include "Quorrel/app/ui/ScanSourceWindowMakers.h"
#include "Quorrel/app/ui/ToolTipDelayStyle.h"
#include "Quorrel/app/ui/TrayStatusMenu.h"
#include "Quorrel/actions/ui/FileManagerReveal.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/analysiswindows/ui/DuplicateAnalysisWindowController.h"
#include "Quorrel/coordinator/CoordinatorDuplicateAnalysisHost.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "Quorrel/savedscans/ui/SavedScanFileDialogs.h"
#include "Quorrel/savedscans/ui/SavedScanProgressWindow.h"
#include "Quorrel/browsers/ui/DesktopPreviewer.h"
#include "Quorrel/browsers/ui/QuickLookPreviewWindow.h"
#include "Quorrel/browsers/ui/ItemInspectorWindowController.h"
#include "Quorrel/coordinator/ui/SystemWake.h"
#include "Quorrel/crashloop/ui/RepeatedExitWarningAlert.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineWindow.h"
#include "Quorrel/menubar/ui/ApplicationIcon.h"
#include "Quorrel/menubar/ui/DesktopWatchFatigueNotifier.h"
#include "Quorrel/menubar/ui/FeedbackComposerWindow.h"
#include "Quorrel/menubar/ui/PresentationModeActivation.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/StandardUserDefaults.h"
#include "Quorrel/viewer/ViewerCoordinatedViewer.h"
#include "Quorrel/viewer/ui/ViewerAgeSizeAnalysisWindow.h"
#include "Quorrel/viewer/ui/ViewerSearchFilterWindow.h"
#include "Quorrel/viewer/ui/ViewerColumnBrowserSlot.h"
#include "Quorrel/viewer/ui/FileKindStatsPanelView.h"
#include "Quorrel/viewer/ui/ViewerFileBrowserSlot.h"
#include "Quorrel/viewer/ui/ViewerCompletenessChip.h"
#include "Quorrel/viewer/ui/SavedScanWindowController.h"
#include "Quorrel/viewer/ui/ViewerWindowFactory.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/scanner/ParallelTreeWalk.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/paths/ProductDirectory.h"

namespace quorrel {
namespace {

std::string currentWorkingDirectory() {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? std::string("/") : path.string();
}

// Either this process becomes the one app (its listening socket returned), or it hands `request`
// to the running app and the process should exit with the returned status.
struct InstanceOutcome {
  std::optional<AppInstanceChannel::Claim> claim;
  std::optional<int> exitStatus;
};

InstanceOutcome claimTheInstance(const LaunchRequest& request, bool recoveryRequested) {
  const auto directory = QuorrelCLIEndpoint::serviceDirectory();
  if (!directory) {
    std::fputs("QuorrelApp: no private folder for the instance socket; later launches cannot reach this one\n", stderr);
    return {};
  }
  auto claim = AppInstanceChannel::claim(*directory);
  if (!claim) {
    std::fprintf(stderr, "QuorrelApp: %s; later launches cannot reach this one\n", claim.error().message.c_str());
    return {};
  }
  if (!claim->runningInstance.isOpen()) {
    return {std::move(*claim), std::nullopt};
  }
  if (recoveryRequested) {
    std::fputs("QuorrelApp: Quorrel is already running; quit it before starting in Recovery Mode\n", stderr);
    return {std::nullopt, 2};
  }
  if (const auto forwarded = AppInstanceChannel::forward(claim->runningInstance, request); !forwarded) {
    std::fprintf(stderr, "QuorrelApp: %s\n", forwarded.error().message.c_str());
    return {std::nullopt, 1};
  }
  return {std::nullopt, 0};
}

int run(int argc, char** argv) {
  // First, so that a signal arriving during start-up is a quit request rather than a kill.
  auto quitSignals = QuitSignalPipe::install();
  const LaunchEnvironment launchEnvironment = LaunchEnvironment::current(argc, argv);
  const LaunchRequest launchRequest =
      launchRequestFromArguments(launchEnvironment.arguments, currentWorkingDirectory(), &launchPathKindOnDisk);
  const bool recoveryByRequest = isRecoveryLaunchRequested(argc, argv);

  InstanceOutcome instance = claimTheInstance(launchRequest, recoveryByRequest);
  if (instance.exitStatus) {
    return *instance.exitStatus;
  }

  // The one default registered for the whole process: the wait before a tool tip shows.
  standardUserDefaults()->registerDefaults(
      {{std::string(settings::initialToolTipDelay.key), settings::initialToolTipDelay.defaultValue}});
  QApplication application(argc, argv);
  // The tool tip delay's style, around the one the user chose, inside the app's own.
  AppStyle::install(new ToolTipDelayStyle(standardUserDefaults(), QApplication::style()->name()));
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName(QStringLiteral("ca.norrick.Quorrel"));
  // Holding Ctrl at launch asks for Recovery Mode, read once before any setting is.
  const bool ctrlHeld = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0 &&
                        !UITestLaunchConfiguration::isPresentInEnvironment();
  PreferenceSession::configureAtLaunch(recoveryByRequest || ctrlHeld, standardUserDefaults());

  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);
  showHelpOpenFailuresInAlerts(mainQueue);
  // The Growth limits' clean-ups, and the Growth settings' own, for the whole run.
  const std::unique_ptr<GrowthBaselineUpkeep> growthUpkeep = GrowthBaselineUpkeep::forCurrentUser(Clock::system(), mainQueue);

  std::weak_ptr<AppDelegate> weakDelegate;
  // Each main window carries the main menu: a viewer's and a saved scan's viewer items are the
  // window's own actions, a window without a scan shows them disabled.
  const auto makeAppMenuBar = [&weakDelegate](QWidget& window, MainMenuBarSources sources) -> QWidget* {
    const auto delegate = weakDelegate.lock();
    sources.inputs = delegate ? delegate->mainMenuInputs() : MainMenuInputs{};
    sources.perform = [&weakDelegate](AppMenuCommand command) {
      if (const auto alive = weakDelegate.lock()) {
        alive->performMenuCommand(command);
      }
    };
    return makeMainMenuBar(window, sources);
  };
  const auto makeViewerMenuBar = [&makeAppMenuBar](auto& controller) -> QWidget* {
    return makeAppMenuBar(
        *controller.window(),
        {.viewerAction = [&controller](ViewerCommand command) { return controller.action(command); },
         .refreshViewerActions = [&controller] { controller.refreshCommandStates(); },
         // The last move to the Trash stays undoable after its toast has gone.
         .canUndo =
             [&controller] { return controller.model()->currentTrashHandle->has_value() && !isReadOnlyModeEnabled(); },
         .undo = [&controller] { controller.model()->undoLastTrash(); }});
  };
  DockIconRenderer dockIconRenderer;
  const auto quickLook = QuickLookCoordinator::make(mainQueue, &readQuickLookResourceSnapshot,
                                                    std::make_shared<DesktopPreviewerPresenter>(
                                                        nautilusPreviewer(), std::make_shared<QuickLookPreviewWindow>(mainQueue)));
  // The rails and placeholder windows reach the coordinator once the app has started it.
  std::shared_ptr<StandardAppServices> services;
  // Made later than the services, and earlier than the tray the services make.
  std::shared_ptr<AppWindowPresenter> trayPresenter;
  std::shared_ptr<const FeatureGuideProgressStore> trayFeatureGuideProgress;
  const ScanSourceWindowMakers scanSourceWindows{
      .mainQueue = mainQueue,
      .settings = PreferenceSession::defaults(),
      .notifications = NotificationCenter::defaultCenter(),
      .coordinator = [&services] { return services ? services->coordinator() : nullptr; },
      .makeMenuBar = [&makeAppMenuBar](QWidget& window) { return makeAppMenuBar(window, {}); },
      .underTestHarness = isRunningUnderTestHarness(),
  };
  ViewerSlotFactories slotFactories = withViewerFileBrowser(
      withViewerCompletenessChip(withViewerColumnBrowser({}, mainQueue, quickLook, distributionModeOf(BundleInfo::main()))),
      {.mainQueue = mainQueue,
       .clock = Clock::system(),
       .settings = PreferenceSession::defaults(),
       .notifications = NotificationCenter::defaultCenter(),
       .quickLook = quickLook,
       .distribution = distributionModeOf(BundleInfo::main())});
  slotFactories.volumeRail = scanSourceWindows.volumeRailSlot();
  slotFactories = withViewerFileKindPanel(
      std::move(slotFactories),
      {Clock::system(), mainQueue, NotificationCenter::defaultCenter(), PreferenceSession::defaults()});
  ViewerAuxiliaryWindows::Factories auxiliaryWindows;
  auxiliaryWindows[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::ageSizeAnalysis)] = ageSizeAnalysisWindowFactory(
      {.frames = PreferenceSession::isRecoverySession() ? nullptr : PreferenceSession::defaults(),
       .offersCompression = DistributionCapabilities::current().includesFinderCompression,
       .preview = [quickLook](const std::string& path) { quickLook->preview(path); }});
  auxiliaryWindows[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::investigationFilter)] = searchFilterWindowFactory(
      {.offersCompression = DistributionCapabilities::current().includesFinderCompression,
       .preview = [quickLook](const std::string& path) { quickLook->preview(path); },
       .bringsToFront = !isRunningUnderTestHarness()});
  // One library of saved filters and recent searches for every window, in the session's defaults.
  const auto investigationFilterStore = std::make_shared<InvestigationFilterStore>(PreferenceSession::defaults());
  const auto savedScanFiles = SavedScanFileOperation::make(mainQueue, &SavedScanProgressWindow::present);
  const SavedScanWindowController::Services savedScanWindowServices{
      .mainQueue = mainQueue,
      .clock = Clock::system(),
      .settings = PreferenceSession::defaults(),
      .notifications = NotificationCenter::defaultCenter(),
      .slotFactories = slotFactories,
      .auxiliaryWindows = auxiliaryWindows,
      .investigationFilterStore = investigationFilterStore,
      .makeMenuBar = makeViewerMenuBar,
      .underTestHarness = isRunningUnderTestHarness(),
  };
  const ViewerWindowController::Services viewerWindowServices{
      .mainQueue = mainQueue,
      .clock = Clock::system(),
      .settings = PreferenceSession::defaults(),
      .notifications = NotificationCenter::defaultCenter(),
      .quickLook = quickLook,
      .frames = ViewerWindowFrameStore::forPreferenceSession(),
      .slotFactories = std::move(slotFactories),
      .auxiliaryWindows = std::move(auxiliaryWindows),
      .inspectorWindow =
          ItemInspectorWindowController::factory(mainQueue, NotificationCenter::defaultCenter(), quickLook,
                                                 DistributionCapabilities::current().includesFinderCompression),
      .showDuplicateAnalysis =
          [&services](const std::string& rootPath) {
            if (const std::shared_ptr<AppCoordinator> coordinator = services ? services->coordinator() : nullptr) {
              coordinator->showDuplicateAnalysisWindow(rootPath);
            }
          },
      .makeMenuBar = makeViewerMenuBar,
      .coordinator = [&services] { return services ? services->coordinator() : nullptr; },
      .openHelpAnchor = [](std::string_view anchor) { HelpRouter::openAnchor(anchor); },
      .openExclusionSettings = [] { SettingsRoutingEnvironmentActions::forViewerWindow()->openExclusions(); },
      .savedScanFiles = savedScanFiles,
      .chooseSavedScanDestination = &chooseSavedScanDestination,
      .updateInstallSafetyGate = [&services]() -> std::shared_ptr<UpdateInstallSafetyGate> {
        const std::shared_ptr<AppCoordinator> coordinator = services ? services->coordinator() : nullptr;
        // Shares the coordinator's life: a save that outlives it finds no gate.
        return coordinator ? std::shared_ptr<UpdateInstallSafetyGate>(coordinator, &coordinator->updateInstallSafetyGate())
                           : nullptr;
      },
      .investigationFilterStore = investigationFilterStore,
      .underTestHarness = isRunningUnderTestHarness(),
  };

  // The test harness answers "Start Watch" at once.
  const auto askWholeVolumeWatch = [&trayPresenter, underHarness = isRunningUnderTestHarness()](
                                       std::function<void(bool)> answered) {
    if (underHarness || !trayPresenter) {
      answered(underHarness);
    } else {
      trayPresenter->confirmWholeVolumeWatch(std::move(answered));
    }
  };
  services = std::make_shared<StandardAppServices>(StandardAppServices::Dependencies{
      .mainQueue = mainQueue,
      .defaults = PreferenceSession::defaults(),
      .commandHandling = &makeCommandHandling,
      .makeStatusMenu =
          [&services, &askWholeVolumeWatch, &trayPresenter, &trayFeatureGuideProgress, &mainQueue](StatusMenuActions actions) {
            CoordinatorStatusMenu::AppHooks hooks{
                .confirmWholeVolumeWatch = askWholeVolumeWatch,
                .confirmForgetScan = &askToForgetScan,
                .openSettings = [&trayPresenter](std::optional<SettingsSection> section) {
                  trayPresenter->openSettings(section);
                },
                .showFeedbackComposer = [&trayPresenter] { trayPresenter->showFeedbackComposer(); },
                .quit = nullptr,
            };
            return std::make_unique<TrayStatusMenu>(
                std::move(actions), services->coordinator(), std::move(hooks), mainQueue,
                [&trayFeatureGuideProgress] {
                  const auto pending =
                      trayFeatureGuideProgress ? trayFeatureGuideProgress->pendingTopics(allCases<FeatureGuideTopic>()).size() : 0;
                  return FeatureGuideMenuPresentation::make(
                      pending, SettingsStore::read(*PreferenceSession::defaults(), settings::featureGuideHideUntilNewFeatures));
                });
          },
      .confirmWholeVolumeWatch = askWholeVolumeWatch,
      .setDockIcon = [&dockIconRenderer] { applyApplicationIcon(dockIconRenderer); },
      .activateApplication = &activateFrontWindow,
      .isTrayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
      .wakeSource = systemWakeSource(),
      .watchFatigueNotifier = std::make_shared<DesktopWatchFatigueNotifier>(nullptr),
      .makeViewerWindow = [&viewerWindowServices](ViewerWindowRequest request) {
        return makeViewerWindow(viewerWindowServices, std::move(request));
      },
      .keyWindow = &applicationKeyWindow,
      .makeScanPlaceholderWindow =
          [&scanSourceWindows](const VolumeInfo& volume, std::function<void()> startScan) {
            return scanSourceWindows.makePlaceholder(volume, std::move(startScan));
          },
      .makeForgottenScanWindow =
          [&scanSourceWindows](const VolumeInfo& volume, std::function<void()> startScan) {
            return scanSourceWindows.makeForgotten(volume, std::move(startScan));
          },
      .scanCrashLoopWarning = std::make_shared<RepeatedExitWarningAlertPresenter>(isRunningUnderTestHarness()),
      .chooseAuthorizedRoot = &AuthorizedRootPicker::runOpenPanel,
      .makeMemoryTimelineWindow =
          [](std::shared_ptr<MemoryTimelineWindowViewModel> viewModel) {
            return std::make_shared<MemoryTimelineWindow>(
                std::move(viewModel), [] { HelpRouter::openAnchor(MemoryTimelineWindowViewModel::helpAnchor); });
          },
      .savedScanFiles = savedScanFiles,
      .makeSavedScanWindow =
          [&savedScanWindowServices](PreparedSavedScanImport prepared) -> std::shared_ptr<CoordinatedWindow> {
            return std::shared_ptr<SavedScanWindowController>(
                new SavedScanWindowController(savedScanWindowServices, std::move(prepared)),
                [](SavedScanWindowController* gone) { gone->deleteLater(); });
          },
      .makeDuplicateAnalysisWindow =
          [&services, &mainQueue, quickLook](const std::string& rootPath,
                                             std::shared_ptr<DuplicateAnalysisViewerLink> link)
              -> std::shared_ptr<CoordinatedWindow> {
            const std::shared_ptr<AppCoordinator> coordinator = services ? services->coordinator() : nullptr;
            if (!coordinator) {
              return nullptr;
            }
            auto host = std::make_shared<CoordinatorDuplicateAnalysisHost>(
                coordinator, [quickLook](const std::string& path) { quickLook->preview(path); },
                [](const std::string& path) { revealInFileManager(path); });
            return std::make_shared<CoordinatedWindowOf<DuplicateAnalysisWindowController>>(
                std::shared_ptr<DuplicateAnalysisWindowController>(
                    new DuplicateAnalysisWindowController(
                        {.mainQueue = mainQueue,
                         .host = std::move(host),
                         .metadataReader = std::make_shared<LocalDuplicateFileMetadataReader>(),
                         .defaults = PreferenceSession::defaults(),
                         .underTestHarness = isRunningUnderTestHarness()},
                        rootPath, std::move(link)),
                    [](DuplicateAnalysisWindowController* gone) { gone->deleteLater(); }));
          },
  });
  std::unique_ptr<AnalyticsInspectorPresenter> analyticsInspector;  // made on the first "View Analytics Data…"
  SettingsWindowController settingsWindow(
      [&services, &mainQueue, &dockIconRenderer, &growthUpkeep, &weakDelegate, &analyticsInspector] {
        const std::shared_ptr<AppCoordinator> coordinator = services ? services->coordinator() : nullptr;
        const std::weak_ptr<AppCoordinator> weakCoordinator = coordinator;
        const auto whileCoordinated = [weakCoordinator](void (AppCoordinator::*operation)()) {
          return [weakCoordinator, operation] {
            if (const auto alive = weakCoordinator.lock()) {
              (*alive.*operation)();
            }
          };
        };
        const std::shared_ptr<AppDelegate> appDelegate = weakDelegate.lock();
        std::shared_ptr<AnalyticsController> analyticsController;
        if (appDelegate) {
          analyticsController = appDelegate->analyticsController();
        }
        return SettingsTabServices{
            .defaults = PreferenceSession::defaults(),
            .distributionMode = distributionModeOf(BundleInfo::main()),
            .viewerWindowMode = {.applyViewerWindowMode = whileCoordinated(&AppCoordinator::applyViewerWindowMode),
                                 .refreshOpenViewers = whileCoordinated(&AppCoordinator::refreshOpenViewers)},
            .volumes = {.volumes =
                            [weakCoordinator] {
                              const auto alive = weakCoordinator.lock();
                              return alive ? alive->availableVolumes() : std::vector<VolumeInfo>{};
                            },
                        .changed = coordinator ? &coordinator->scanSourcesChanged : nullptr},
            .showFeedbackComposer = [] { FeedbackComposerWindow::shared().present(); },
            .mainQueue = &mainQueue,
            .dockIcons = &dockIconRenderer,
            .isRecoverySession = PreferenceSession::isRecoverySession(),
            .growthHistory = GrowthHistoryStorage::of(growthUpkeep ? growthUpkeep->maintenance() : nullptr),
            .retainedScans = RetainedScanSource::of(coordinator),
            .crashProtection = [weakCoordinator]() -> std::shared_ptr<SafetyCrashProtection> {
              const auto alive = weakCoordinator.lock();
              return std::make_shared<CoordinatorSafetyCrashProtection>(
                  alive ? alive->scanCrashLoopController() : nullptr, weakCoordinator);
            },
            .softwareUpdates = coordinator ? coordinator->softwareUpdates().shared_from_this() : nullptr,
            .analytics = analyticsController,
            .showAnalyticsInspector =
                [&weakDelegate, &analyticsInspector] {
                  const auto delegate = weakDelegate.lock();
                  if (!analyticsInspector && delegate && delegate->analyticsController()) {
                    analyticsInspector = std::make_unique<AnalyticsInspectorPresenter>(
                        delegate->analyticsController(), isRunningUnderTestHarness());
                  }
                  if (analyticsInspector) {
                    analyticsInspector->show();
                  }
                },
            .clearSavedData =
                [&mainQueue](AdvancedTabServices::ClearAnswer answer) {
                  clearAllSavedData(PreferenceSession::defaults(), SavedDataFolders::of(XdgEnvironment::current()),
                                    mainQueue, Clock::system(), clearAllSavedDataDeadlineSeconds, std::move(answer));
                },
            .quit =
                [&weakDelegate] {
                  if (const auto delegate = weakDelegate.lock()) {
                    delegate->requestQuit();
                  }
                },
        };
      },
      isRunningUnderTestHarness());
  const auto presenter = std::make_shared<AppWindowPresenter>(mainQueue, AppWindowPresenter::Actions{
      .openLocation =
          [&services](const std::string& path, std::function<void(bool)> opened) {
            const std::shared_ptr<AppCoordinator> coordinator = services->coordinator();
            if (!coordinator) {
              opened(false);
              return;
            }
            coordinator->openScanTarget(path, AnalyticsEvent::ScanSource::menu,
                                        [opened = std::move(opened)](ScanTargetOpening opening) {
                                          opened(opening.opened());
                                        });
          },
      .makeVolumeSource = nullptr,
      .requiresAuthorizationConfirmation = DistributionCapabilities::current().requiresAuthorizedRoots,
      .openSettings = [&settingsWindow](std::optional<SettingsSection> section) { settingsWindow.openSettings(section); },
      .noWindowLeft =
          [&weakDelegate](bool pickerDismissed) {
            if (const auto delegate = weakDelegate.lock()) {
              delegate->noWindowLeft(pickerDismissed);
            }
          },
      .underTestHarness = isRunningUnderTestHarness(),
  });
  trayPresenter = presenter;

  const auto supportDirectory = productDirectory(ProductDirectory::support, XdgEnvironment::current());
  AppDelegateEnvironment environment;
  environment.origin = launchOriginOf(launchEnvironment);
  environment.trigger = launchTriggerOf(launchEnvironment.arguments);
  environment.isRecoverySession = PreferenceSession::isRecoverySession();
  environment.isUnderTestHarness = isRunningUnderTestHarness();
  // Asked anew each time: a tray host may come or go while the app runs.
  environment.statusItemShows = [] {
    return QSystemTrayIcon::isSystemTrayAvailable() &&
           presentationModeAtLaunch(PreferenceSession::defaults()->stringValue("presentationMode"),
                                    PreferenceSession::isRecoverySession()) != PresentationMode::dockOnly;
  };
  environment.distributionMode = distributionModeOf(BundleInfo::main());
  environment.defaults = PreferenceSession::defaults();
  environment.hasSettingsWindow = true;
  environment.firstRunMarkerExists = [supportDirectory] {
    return supportDirectory && FirstRunDetector(*supportDirectory).markerExists();
  };
  const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
  const auto featureGuideProgress = std::make_shared<const FeatureGuideProgressStore>(FeatureGuideProgressStore::makeDefault(
      PreferenceSession::isRecoverySession(), supportDirectory,
      runtimeDirectory ? std::optional<std::string>(runtimeDirectory) : std::nullopt));
  environment.featureGuideProgress = featureGuideProgress;
  trayFeatureGuideProgress = featureGuideProgress;
  environment.pendingTopics = [featureGuideProgress] {
    return featureGuideProgress->pendingTopics(allCases<FeatureGuideTopic>());
  };
  environment.writeFirstRunMarker = [supportDirectory]() -> std::expected<void, FileError> {
    if (!supportDirectory) {
      return std::unexpected(FileError{ENOENT, "find the support folder for", std::string(FirstRunDetector::markerFileName)});
    }
    return FirstRunDetector(*supportDirectory).writeMarker();
  };
  environment.listVolumes = [&mainQueue](std::function<void(std::vector<VolumeInfo>)> listed) {
    const auto volumes = MountedVolumes::make();
    volumes->currentVolumes(true, mainQueue, [volumes, listed = std::move(listed)](ScanLocationVolumeSource::VolumeList list) {
      listed(std::move(list));
    });
  };
  environment.provisionalUpdateSnapshot = [] {
    return provisionalSoftwareUpdateSnapshot(distributionModeOf(BundleInfo::main()), BundleInfo::main(),
                                             PreferenceSession::defaults(), PreferenceSession::isRecoverySession());
  };
  environment.terminate = [] { QCoreApplication::quit(); };
  environment.waitForSavedScanOperations = [savedScanFiles](Task available) {
    savedScanFiles->waitForOperations(std::move(available));
  };
  environment.discardRecoveryPreferences = [] { PreferenceSession::discardRecoveryPreferences(); };
  environment.makeAnalytics = [&mainQueue] {
    AnalyticsRuntime::Inputs inputs;
    inputs.bundle = &BundleInfo::main();
    inputs.defaults = PreferenceSession::defaults();
    inputs.mainQueue = &mainQueue;
    return AnalyticsRuntime::makeComponents(std::move(inputs));
  };
  const auto delegate = AppDelegate::make(std::move(environment), services, presenter, mainQueue, Clock::system());
  weakDelegate = delegate;
  const MainMenuKeys menuKeysElsewhere([&weakDelegate](AppMenuCommand command) {
    if (const auto alive = weakDelegate.lock()) {
      alive->performMenuCommand(command);
    }
  });

  std::unique_ptr<AppInstanceListener> laterLaunches;
  if (instance.claim) {
    auto listener = AppInstanceListener::start(
        std::move(*instance.claim), Clock::system(), mainQueue,
        [weakDelegate](LaunchRequest request) {
          if (const auto alive = weakDelegate.lock()) {
            alive->handleLaunchRequest(request);
          }
        },
        AppInstanceListener::Options{});
    if (listener) {
      laterLaunches = std::move(*listener);
    } else {
      std::fprintf(stderr, "QuorrelApp: %s; later launches cannot reach this one\n", listener.error().message.c_str());
    }
  }
  if (quitSignals) {
    (*quitSignals)->listen([&delegate] { delegate->requestQuit(); });
  }
  QObject::connect(&application, &QCoreApplication::aboutToQuit, [&] {
    if (laterLaunches) {
      laterLaunches->stop();
    }
    delegate->applicationWillTerminate();
  });

  delegate->applicationDidFinishLaunching(launchRequest);
  QApplication::exec();
  // Whatever posts after the loop ended finds no loop to wake.
  mainQueue.setWakeHandler(nullptr);
  // A picture still being drawn would paint with a toolkit about to go away.
  ComputeExecutor::shared().waitUntilIdle();
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  quorrel::ParallelTreeWalk::reserveDescriptorsForWalks();  // while the process has one thread
  return quorrel::run(argc, argv);
}
