/*
 * Builds the running app's parts and connects them: each helper below fills one struct of values
 * and callbacks, and the constructor hands those structs to the windows, services, presenter and
 * delegate. Callbacks that need the coordinator or the delegate look them up when they run,
 * because neither exists while the early parts are built. A menu command goes from a menu bar
 * through performMenuCommand to the delegate; a request for a window goes from the services to a
 * factory here. Many callbacks capture `this`, so the object must outlive their use. Viewer and
 * saved-scan windows share slot factories, auxiliary windows and filter store.
 */
#include "Quorrel/AppComposition.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <cstdlib>

#include "Quorrel/AppCommandHandling.h"
#include "Quorrel/access/MountedVolumes.h"
#include "Quorrel/access/ui/AuthorizedRootPicker.h"
#include "Quorrel/actions/ui/FileManagerReveal.h"
#include "Quorrel/app/FirstRunDetector.h"
#include "Quorrel/app/HelpRouter.h"
#include "Quorrel/app/LaunchPresentation.h"
#include "Quorrel/app/SettingsRoutingEnvironmentActions.h"
#include "Quorrel/app/TestHarness.h"
#include "Quorrel/app/ui/SharedFeedbackComposer.h"
#include "Quorrel/app/ui/TrayStatusMenu.h"
#include "Quorrel/appicon/ui/ApplicationIcon.h"
#include "Quorrel/coordinator/CoordinatorDuplicateAnalysisHost.h"
#include "Quorrel/coordinator/ui/DesktopWatchFatigueNotifier.h"
#include "Quorrel/coordinator/ui/SystemWake.h"
#include "Quorrel/crashloop/ui/RepeatedExitWarningAlert.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineWindow.h"
#include "Quorrel/duplicates/ui/DuplicateAnalysisWindowController.h"
#include "Quorrel/feedback/ui/FeedbackComposerWindow.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/savedscans/ui/SavedScanFileDialogs.h"
#include "Quorrel/savedscans/ui/SavedScanProgressWindow.h"
#include "Quorrel/settings/ClearAllSavedData.h"
#include "Quorrel/settings/CoordinatorSafetyCrashProtection.h"
#include "Quorrel/tray/ui/PresentationModeActivation.h"
#include "Quorrel/viewer/browsers/ui/DesktopPreviewer.h"
#include "Quorrel/viewer/browsers/ui/ItemInspectorWindowController.h"
#include "Quorrel/viewer/browsers/ui/QuickLookPreviewWindow.h"
#include "Quorrel/viewer/content/ViewerCoordinatedViewer.h"
#include "Quorrel/viewer/content/ui/FileKindStatsPanelView.h"
#include "Quorrel/viewer/content/ui/ViewerAgeSizeAnalysisWindow.h"
#include "Quorrel/viewer/content/ui/ViewerColumnBrowserSlot.h"
#include "Quorrel/viewer/content/ui/ViewerCompletenessChip.h"
#include "Quorrel/viewer/content/ui/ViewerFileBrowserSlot.h"
#include "Quorrel/viewer/content/ui/ViewerSearchFilterWindow.h"
#include "Quorrel/viewer/content/ui/ViewerWindowFactory.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/paths/ProductDirectory.h"

namespace quorrel {

// Members are initialised in the order the header declares them, whatever the order of this list,
// and several initialisers read earlier members: makeSlotFactories uses quickLook_ and
// scanSourceWindows_, and the services of both window kinds use slotFactories_ and
// auxiliaryWindows_. Moving a declaration above one it depends on would read an object that is not
// yet built. The settings window gets a callback instead of a filled struct, so the coordinator
// and the delegate are looked up when it asks.
AppComposition::AppComposition(MainQueue& mainQueue, const LaunchEnvironment& launchEnvironment)
    : mainQueue_(mainQueue),
      growthUpkeep_(GrowthBaselineUpkeep::forCurrentUser(Clock::system(), mainQueue)),
      quickLook_(QuickLookCoordinator::make(
          mainQueue, &readQuickLookResourceSnapshot,
          std::make_shared<DesktopPreviewerPresenter>(nautilusPreviewer(),
                                                      std::make_shared<QuickLookPreviewWindow>(mainQueue)))),
      scanSourceWindows_(makeScanSourceWindows()),
      slotFactories_(makeSlotFactories()),
      auxiliaryWindows_(makeAuxiliaryWindows()),
      investigationFilterStore_(std::make_shared<InvestigationFilterStore>(PreferenceSession::defaults())),
      savedScanFiles_(SavedScanFileOperation::make(mainQueue, &SavedScanProgressWindow::present)),
      savedScanWindowServices_(makeSavedScanWindowServices()),
      viewerWindowServices_(makeViewerWindowServices()),
      settingsWindow_([this] { return settingsTabServices(); }, isRunningUnderTestHarness()),
      presenter_(std::make_shared<AppWindowPresenter>(mainQueue, presenterActions())),
      menuKeysElsewhere_([this](AppMenuCommand command) { performMenuCommand(command); }) {
  // The services and the delegate take the parts above; the parts reach them only once the run
  // has started.
  services_ = std::make_shared<StandardAppServices>(appServiceDependencies());
  // This second owner is declared ahead of the windows' services, so the presenter is not released
  // before they are destroyed. It must be set before the tray menu is used, as the callbacks from
  // makeStatusMenu go straight through it.
  trayPresenter_ = presenter_;
  // Besides building the environment, delegateEnvironment fills trayFeatureGuideProgress_, which
  // the tray menu reads later. The services and the presenter must exist by now, because the
  // delegate takes both.
  delegate_ = AppDelegate::make(delegateEnvironment(launchEnvironment), services_, presenter_, mainQueue_,
                                Clock::system());
  // Callbacks lock this weak pointer, so they do not own the delegate. It is declared near the top
  // of the class and destroyed among the last, so parts that go after the delegate can still try
  // the lock.
  weakDelegate_ = delegate_;
}

// Null until the constructor has made services_; after that it passes on what the services hold.
// Callbacks ask again each time they run, since a result stored while the parts are being built
// would stay null.
std::shared_ptr<AppCoordinator> AppComposition::coordinator() const {
  return services_ ? services_->coordinator() : nullptr;
}

// Both the bars from appMenuBar and menuKeysElsewhere_ end here. A command that arrives before the
// delegate is made, or after it is gone, is dropped; otherwise the lock keeps the delegate alive
// while the command runs.
void AppComposition::performMenuCommand(AppMenuCommand command) {
  if (const auto alive = weakDelegate_.lock()) {
    alive->performMenuCommand(command);
  }
}

// `sources` is taken by value because two of its fields are overwritten here: whatever a caller
// puts in `inputs` or `perform` is lost. The viewer fields stay as given, so a caller that passes
// {} gets a bar without viewer callbacks.
QWidget* AppComposition::appMenuBar(QWidget& window, MainMenuBarSources sources) {
  const auto delegate = weakDelegate_.lock();
  sources.inputs = delegate ? delegate->mainMenuInputs() : MainMenuInputs{};
  sources.perform = [this](AppMenuCommand command) { performMenuCommand(command); };
  return makeMainMenuBar(window, sources);
}

// Serves the viewer and the saved-scan controllers alike, so both must offer window(), action(),
// refreshCommandStates() and model(). The callbacks hold the controller by reference: the bar
// belongs to that controller's window and must not be used once the controller is gone.
template <class Controller>
QWidget* AppComposition::viewerMenuBar(Controller& controller) {
  // Undo is offered while a trash handle is held and read-only mode is off. Both are checked at
  // each question, so switching read-only mode on withdraws Undo without discarding the handle.
  return appMenuBar(
      *controller.window(),
      {.viewerAction = [&controller](ViewerCommand command) { return controller.action(command); },
       .refreshViewerActions = [&controller] { controller.refreshCommandStates(); },
       // The last move to the Trash stays undoable after its toast has gone.
       .canUndo =
           [&controller] { return controller.model()->fileActions().currentTrashHandle->has_value() && !isReadOnlyModeEnabled(); },
       .undo = [&controller] { controller.model()->fileActions().undoLastTrash(); }});
}

// Under the test harness the flag itself is the answer, so `answered` gets true at once and no
// question is shown. Without a presenter it gets false, so a missing question never counts as
// consent. In both cases the callback runs before this method returns, and callers must be ready
// for that.
void AppComposition::askWholeVolumeWatch(std::function<void(bool)> answered) {
  const bool underHarness = isRunningUnderTestHarness();
  if (underHarness || !trayPresenter_) {
    answered(underHarness);
  } else {
    trayPresenter_->confirmWholeVolumeWatch(std::move(answered));
  }
}

// Runs in the constructor while services_ is still empty, so the coordinator goes in as a
// callback. Passing its value here would fix it at null for the whole run.
ScanSourceWindowMakers AppComposition::makeScanSourceWindows() {
  return {
      .mainQueue = mainQueue_,
      .settings = PreferenceSession::defaults(),
      .notifications = NotificationCenter::defaultCenter(),
      .coordinator = [this] { return coordinator(); },
      .makeMenuBar = [this](QWidget& window) { return appMenuBar(window, {}); },
      .underTestHarness = isRunningUnderTestHarness(),
  };
}

ViewerSlotFactories AppComposition::makeSlotFactories() {
  // The nested calls run from the inside out: the column browser starts from an empty set, then
  // the completeness chip and the file browser each take the set made so far and return the next
  // one.
  ViewerSlotFactories slotFactories = withViewerFileBrowser(
      withViewerCompletenessChip(
          withViewerColumnBrowser({}, mainQueue_, quickLook_, distributionModeOf(BundleInfo::main()))),
      {.mainQueue = mainQueue_,
       .clock = Clock::system(),
       .settings = PreferenceSession::defaults(),
       .notifications = NotificationCenter::defaultCenter(),
       .quickLook = quickLook_,
       .distribution = distributionModeOf(BundleInfo::main())});
  // Assigned directly, from a member that must already be built, so scanSourceWindows_ has to stay
  // declared before slotFactories_. The finished set is then moved through the last step, the file
  // kind panel.
  slotFactories.volumeRail = scanSourceWindows_.volumeRailSlot();
  return withViewerFileKindPanel(
      std::move(slotFactories),
      {Clock::system(), mainQueue_, NotificationCenter::defaultCenter(), PreferenceSession::defaults()});
}

// The result is indexed by the numeric value of the window kind. A kind added to the enum needs
// its own assignment here, or its entry keeps its default value.
ViewerAuxiliaryWindows::Factories AppComposition::makeAuxiliaryWindows() {
  const bool offersCompression = DistributionCapabilities::current().includesFinderCompression;
  // Captures the shared pointer and not `this`, so the callback keeps the Quick Look coordinator
  // alive for as long as a window holds it.
  const auto preview = [quickLook = quickLook_](const std::string& path) { quickLook->preview(path); };
  ViewerAuxiliaryWindows::Factories windows;
  // In a Recovery session `frames` is null, so this window is given no settings store for its
  // frame.
  windows[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::ageSizeAnalysis)] = ageSizeAnalysisWindowFactory(
      {.frames = PreferenceSession::isRecoverySession() ? nullptr : PreferenceSession::defaults(),
       .offersCompression = offersCompression,
       .preview = preview});
  windows[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::investigationFilter)] = searchFilterWindowFactory(
      {.offersCompression = offersCompression, .preview = preview, .bringsToFront = !isRunningUnderTestHarness()});
  return windows;
}

// Uses the same filter store as makeViewerWindowServices, so a filter saved in one kind of window
// belongs to the library of the other. No coordinator goes in here: a saved-scan window is built
// from the prepared import it receives. The generic lambda picks the viewerMenuBar instance for
// the controller type that calls it.
SavedScanWindowController::Services AppComposition::makeSavedScanWindowServices() {
  return {
      .mainQueue = mainQueue_,
      .clock = Clock::system(),
      .settings = PreferenceSession::defaults(),
      .notifications = NotificationCenter::defaultCenter(),
      .slotFactories = slotFactories_,
      .auxiliaryWindows = auxiliaryWindows_,
      .investigationFilterStore = investigationFilterStore_,
      .makeMenuBar = [this](auto& controller) { return viewerMenuBar(controller); },
      .underTestHarness = isRunningUnderTestHarness(),
  };
}

// Built once in the constructor and used again for each viewer window. Plain values are therefore
// settled for the run, while the coordinator, the duplicate analysis and the update gate are
// callbacks that look up the state of the moment.
ViewerWindowController::Services AppComposition::makeViewerWindowServices() {
  return {
      .mainQueue = mainQueue_,
      .clock = Clock::system(),
      .settings = PreferenceSession::defaults(),
      .notifications = NotificationCenter::defaultCenter(),
      .quickLook = quickLook_,
      .frames = ViewerWindowFrameStore::forPreferenceSession(),
      .slotFactories = slotFactories_,
      .auxiliaryWindows = auxiliaryWindows_,
      .inspectorWindow = ItemInspectorWindowController::factory(
          mainQueue_, NotificationCenter::defaultCenter(), quickLook_,
          DistributionCapabilities::current().includesFinderCompression),
      .showDuplicateAnalysis =
          [this](const std::string& rootPath) {
            // Without a coordinator the request is dropped. The shared pointer keeps the
            // coordinator alive until the call has returned.
            if (const std::shared_ptr<AppCoordinator> running = coordinator()) {
              running->duplicateWindows().showDuplicateAnalysisWindow(rootPath);
            }
          },
      .makeMenuBar = [this](auto& controller) { return viewerMenuBar(controller); },
      .coordinator = [this] { return coordinator(); },
      .openHelpAnchor = [](std::string_view anchor) { HelpRouter::openAnchor(anchor); },
      .openExclusionSettings = [] { SettingsRoutingEnvironmentActions::forViewerWindow()->openExclusions(); },
      .savedScanFiles = savedScanFiles_,
      .chooseSavedScanDestination = &chooseSavedScanDestination,
      .updateInstallSafetyGate = [this]() -> std::shared_ptr<UpdateInstallSafetyGate> {
        // The two-argument shared_ptr points at the gate but shares ownership of the coordinator,
        // which the gate belongs to. Whoever holds the result keeps the whole coordinator alive,
        // so it should be held no longer than the save needs it.
        const std::shared_ptr<AppCoordinator> running = coordinator();
        // Shares the coordinator's life: a save that outlives it finds no gate.
        return running ? std::shared_ptr<UpdateInstallSafetyGate>(running, &running->updateInstallSafetyGate())
                       : nullptr;
      },
      .investigationFilterStore = investigationFilterStore_,
      .underTestHarness = isRunningUnderTestHarness(),
  };
}

// Called in the constructor's body, when the members it reads are built. The factories that
// capture `this` run later, when the services want a window or a tray, and take the stored window
// services then. Entries written with & are plain functions that need nothing from this object.
StandardAppServices::Dependencies AppComposition::appServiceDependencies() {
  return {
      .mainQueue = mainQueue_,
      .defaults = PreferenceSession::defaults(),
      .commandHandling = &makeCommandHandling,
      .makeStatusMenu = [this](StatusMenuActions actions) { return makeStatusMenu(std::move(actions)); },
      .confirmWholeVolumeWatch = [this](std::function<void(bool)> answered) { askWholeVolumeWatch(std::move(answered)); },
      .setDockIcon = [this] { applyApplicationIcon(dockIconRenderer_); },
      .activateApplication = &activateFrontWindow,
      .isTrayAvailable = &QSystemTrayIcon::isSystemTrayAvailable,
      .wakeSource = systemWakeSource(),
      .watchFatigueNotifier = std::make_shared<DesktopWatchFatigueNotifier>(),
      .makeViewerWindow = [this](ViewerWindowRequest request) {
        return makeViewerWindow(viewerWindowServices_, std::move(request));
      },
      .keyWindow = &applicationKeyWindow,
      .makeScanPlaceholderWindow =
          [this](const VolumeInfo& volume, std::function<void()> startScan) {
            return scanSourceWindows_.makePlaceholder(volume, std::move(startScan));
          },
      .makeForgottenScanWindow =
          [this](const VolumeInfo& volume, std::function<void()> startScan) {
            return scanSourceWindows_.makeForgotten(volume, std::move(startScan));
          },
      .scanCrashLoopWarning = std::make_shared<RepeatedExitWarningAlertPresenter>(isRunningUnderTestHarness()),
      .chooseAuthorizedRoot = &AuthorizedRootPicker::runOpenPanel,
      .makeMemoryTimelineWindow =
          [](std::shared_ptr<MemoryTimelineWindowViewModel> viewModel) {
            return std::make_shared<MemoryTimelineWindow>(
                std::move(viewModel), [] { HelpRouter::openAnchor(MemoryTimelineWindowViewModel::helpAnchor); });
          },
      .savedScanFiles = savedScanFiles_,
      .makeSavedScanWindow = [this](PreparedSavedScanImport prepared) -> std::shared_ptr<CoordinatedWindow> {
        // deleteLater leaves the deletion to Qt's event loop, so the last reference may be dropped
        // inside one of the window's own handlers without destroying the object under the running
        // code. std::make_shared takes no deleter, hence the plain `new`.
        return std::shared_ptr<SavedScanWindowController>(
            new SavedScanWindowController(savedScanWindowServices_, std::move(prepared)),
            [](SavedScanWindowController* gone) { gone->deleteLater(); });
      },
      .makeDuplicateAnalysisWindow =
          [this](const std::string& rootPath, std::shared_ptr<DuplicateAnalysisViewerLink> link) {
            return makeDuplicateAnalysisWindow(rootPath, std::move(link));
          },
  };
}

// The services call this when they make the tray, so services_ and trayPresenter_ must be set by
// then. The coordinator is passed as a value and not as a callback: the menu gets whatever the
// services hold at that moment.
std::unique_ptr<StatusMenuPresence> AppComposition::makeStatusMenu(StatusMenuActions actions) {
  CoordinatorStatusMenu::AppHooks hooks{
      .confirmWholeVolumeWatch = [this](std::function<void(bool)> answered) { askWholeVolumeWatch(std::move(answered)); },
      .confirmForgetScan = &askToForgetScan,
      .openSettings = [this](std::optional<SettingsSection> section) { trayPresenter_->openSettings(section); },
      .showFeedbackComposer = [this] { trayPresenter_->showFeedbackComposer(); },
      .savePerformanceReport =
          [this] {
            savePerformanceReportAndTell(productDirectory(ProductDirectory::logs), mainQueue_,
                                         isRunningUnderTestHarness());
          },
      .quit = nullptr,
  };
  return std::make_unique<TrayStatusMenu>(std::move(actions), services_->coordinator(), std::move(hooks), mainQueue_,
                                          [this] {
                                            // The store is filled by delegateEnvironment after the
                                            // services are constructed, so it is read when the
                                            // menu asks. Reading it before the constructor has got
                                            // that far would dereference a null pointer.
                                            return featureGuideMenuPresentation(*trayFeatureGuideProgress_,
                                                                                *PreferenceSession::defaults());
                                          });
}

// Gives null when there is no coordinator, because the host the window works through is built on
// one. Callers have to expect that result.
std::shared_ptr<CoordinatedWindow> AppComposition::makeDuplicateAnalysisWindow(
    const std::string& rootPath, std::shared_ptr<DuplicateAnalysisViewerLink> link) {
  const std::shared_ptr<AppCoordinator> running = coordinator();
  if (!running) {
    return nullptr;
  }
  // The host carries the coordinator, the preview and the reveal in the file manager, so the
  // window controller itself is given none of the three directly.
  auto host = std::make_shared<CoordinatorDuplicateAnalysisHost>(
      running, [quickLook = quickLook_](const std::string& path) { quickLook->preview(path); },
      [](const std::string& path) { revealInFileManager(path); });
  // The wrapper lets the controller be held as a CoordinatedWindow. Its deleter defers to the
  // event loop, as for the saved-scan windows.
  return std::make_shared<CoordinatedWindowOf<DuplicateAnalysisWindowController>>(
      std::shared_ptr<DuplicateAnalysisWindowController>(
          new DuplicateAnalysisWindowController({.mainQueue = mainQueue_,
                                                 .host = std::move(host),
                                                 .metadataReader = std::make_shared<LocalDuplicateFileMetadataReader>(),
                                                 .defaults = PreferenceSession::defaults(),
                                                 .underTestHarness = isRunningUnderTestHarness()},
                                                rootPath, std::move(link)),
          [](DuplicateAnalysisWindowController* gone) { gone->deleteLater(); }));
}

// Mixes a snapshot with live callbacks. The change notice, the software updates and the analytics
// controller are taken from the coordinator and the delegate of this moment and are empty or null
// without them. Actions lock a weak pointer when used, so those callbacks do not keep the
// coordinator alive while Settings stays open.
SettingsTabServices AppComposition::settingsTabServices() {
  const std::shared_ptr<AppCoordinator> running = coordinator();
  const std::weak_ptr<AppCoordinator> weakCoordinator = running;
  // Turns a coordinator method into a callback that does nothing once the coordinator is gone:
  // whileCoordinated(&AppCoordinator::refreshOpenViewers) gives a function that locks the pointer
  // and calls refreshOpenViewers() if the lock succeeds. The inner lambda copies both captures, so
  // it stays usable after this method returns.
  const auto whileCoordinated = [weakCoordinator](void (AppCoordinator::*operation)()) {
    return [weakCoordinator, operation] {
      if (const auto alive = weakCoordinator.lock()) {
        (*alive.*operation)();
      }
    };
  };
  const std::shared_ptr<AppDelegate> appDelegate = weakDelegate_.lock();
  return SettingsTabServices{
      .defaults = PreferenceSession::defaults(),
      .distributionMode = distributionModeOf(BundleInfo::main()),
      .viewerWindowMode = {.applyViewerWindowMode = whileCoordinated(&AppCoordinator::applyViewerWindowMode),
                           .refreshOpenViewers = whileCoordinated(&AppCoordinator::refreshOpenViewers)},
      .volumes = {.volumes =
                      [weakCoordinator] {
                        // Once the coordinator is gone the answer is an empty list, so the
                        // settings have no separate failure to handle.
                        const auto alive = weakCoordinator.lock();
                        return alive ? alive->availableVolumes() : std::vector<VolumeInfo>{};
                      },
                  .changed = running ? std::optional(running->scanSourcesChanged()) : std::nullopt},
      .showFeedbackComposer = [] { sharedFeedbackComposer().present(); },
      .mainQueue = &mainQueue_,
      .dockIcons = &dockIconRenderer_,
      .isRecoverySession = PreferenceSession::isRecoverySession(),
      .growthHistory = GrowthHistoryStorage::of(growthUpkeep_ ? growthUpkeep_->maintenance() : nullptr),
      .retainedScans = RetainedScanSource::of(running),
      .crashProtection = [weakCoordinator]() -> std::shared_ptr<SafetyCrashProtection> {
        // An object is returned even without a coordinator; it then holds a null controller and an
        // expired weak pointer.
        const auto alive = weakCoordinator.lock();
        return std::make_shared<CoordinatorSafetyCrashProtection>(alive ? alive->crashLoopAttempts().scanCrashLoopController() : nullptr,
                                                                  weakCoordinator);
      },
      .softwareUpdates = running ? running->softwareUpdates().shared_from_this() : nullptr,
      .analytics = appDelegate ? appDelegate->analyticsController() : nullptr,
      .showAnalyticsInspector = [this] { showAnalyticsInspector(); },
      .clearSavedData =
          [this](AdvancedTabServices::ClearAnswer answer) {
            clearAllSavedData(PreferenceSession::defaults(), SavedDataFolders::of(XdgEnvironment::current()),
                              mainQueue_, Clock::system(), clearAllSavedDataDeadlineSeconds, std::move(answer));
          },
      .quit =
          [this] {
            // Goes through the delegate, which was given both `terminate` and the wait for
            // saved-scan operations, and does not end the event loop from here.
            if (const auto delegate = weakDelegate_.lock()) {
              delegate->requestQuit();
            }
          },
  };
}

// The presenter is made on the first call that finds an analytics controller, then kept and shown
// again. A call that finds none shows nothing and leaves the pointer empty, so a later call tries
// again.
void AppComposition::showAnalyticsInspector() {
  const auto delegate = weakDelegate_.lock();
  if (!analyticsInspector_ && delegate && delegate->analyticsController()) {
    analyticsInspector_ =
        std::make_unique<AnalyticsInspectorPresenter>(delegate->analyticsController(), isRunningUnderTestHarness());
  }
  if (analyticsInspector_) {
    analyticsInspector_->show();
  }
}

// Runs while presenter_ is being initialised, when services_ is empty and there is no delegate
// yet. The callbacks therefore read both when they are called, and must not be called before the
// constructor has made them.
AppWindowPresenter::Actions AppComposition::presenterActions() {
  return {
      .openLocation =
          [this](const std::string& path, std::function<void(bool)> opened) {
            // `opened` is answered on both paths: false at once without a coordinator, or later
            // with the coordinator's result reduced to yes or no. It is moved only after the null
            // check, since the early exit still needs it.
            const std::shared_ptr<AppCoordinator> running = services_->coordinator();
            if (!running) {
              opened(false);
              return;
            }
            running->openScanTarget(path, AnalyticsEvent::ScanSource::menu,
                                    [opened = std::move(opened)](ScanTargetOpening opening) { opened(opening.opened()); });
          },
      .makeVolumeSource = nullptr,
      .requiresAuthorizationConfirmation = DistributionCapabilities::current().requiresAuthorizedRoots,
      .openSettings = [this](std::optional<SettingsSection> section) { settingsWindow_.openSettings(section); },
      .noWindowLeft =
          [this](bool pickerDismissed) {
            if (const auto delegate = weakDelegate_.lock()) {
              delegate->noWindowLeft(pickerDismissed);
            }
          },
      .underTestHarness = isRunningUnderTestHarness(),
      .makeMenuBar = [this](QWidget& window) { return appMenuBar(window, {}); },
  };
}

// Facts about the launch, such as its origin and the Recovery flag, are stored as values and stay
// fixed for the run; things that can change are callbacks. The method also sets
// trayFeatureGuideProgress_, so it is more than a getter.
AppDelegateEnvironment AppComposition::delegateEnvironment(const LaunchEnvironment& launchEnvironment) {
  // May be empty. The marker callbacks copy it and each deals with that case: the check reports no
  // marker, and the write returns an ENOENT error without touching the disk.
  const auto supportDirectory = productDirectory(ProductDirectory::support, XdgEnvironment::current());
  AppDelegateEnvironment environment;
  environment.origin = launchOriginOf(launchEnvironment);
  environment.trigger = launchTriggerOf(launchEnvironment.arguments);
  environment.isRecoverySession = PreferenceSession::isRecoverySession();
  environment.isUnderTestHarness = isRunningUnderTestHarness();
  // Asked anew each time: a tray host may come or go while the app runs.
  environment.statusItemShows = [] {
    // Both conditions must hold: with a tray host present but dockOnly in effect, the result is
    // false. The stored mode is read again at each call.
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
  // getenv gives null for an unset variable, and a std::string must not be built from null, so the
  // pointer is tested before it becomes an optional.
  const char* runtimeDirectory = std::getenv("XDG_RUNTIME_DIR");
  const auto featureGuideProgress = std::make_shared<const FeatureGuideProgressStore>(FeatureGuideProgressStore::makeDefault(
      PreferenceSession::isRecoverySession(), supportDirectory,
      runtimeDirectory ? std::optional<std::string>(runtimeDirectory) : std::nullopt));
  environment.featureGuideProgress = featureGuideProgress;
  // The tray menu and the delegate share this one store, so both work from the same progress.
  trayFeatureGuideProgress_ = featureGuideProgress;
  environment.pendingTopics = [featureGuideProgress] {
    return featureGuideProgress->pendingTopics(allCases<FeatureGuideTopic>());
  };
  environment.writeFirstRunMarker = [supportDirectory]() -> std::expected<void, FileError> {
    if (!supportDirectory) {
      return std::unexpected(FileError{ENOENT, "find the support folder for", std::string(FirstRunDetector::markerFileName)});
    }
    return FirstRunDetector(*supportDirectory).writeMarker();
  };
  environment.listVolumes = [this](std::function<void(std::vector<VolumeInfo>)> listed) {
    const auto volumes = MountedVolumes::make();
    // The reply captures `volumes` as well, which keeps the volume source alive until the list
    // arrives; the local pointer alone would go as soon as this callback returns.
    volumes->currentVolumes(true, mainQueue_, [volumes, listed = std::move(listed)](ScanLocationVolumeSource::VolumeList list) {
      listed(std::move(list));
    });
  };
  environment.provisionalUpdateSnapshot = [] {
    return provisionalSoftwareUpdateSnapshot(distributionModeOf(BundleInfo::main()), BundleInfo::main(),
                                             PreferenceSession::defaults(), PreferenceSession::isRecoverySession());
  };
  environment.terminate = [] { QCoreApplication::quit(); };
  // This is the operation object that the viewer windows and the services also use, so the wait
  // concerns work started from either of them.
  environment.waitForSavedScanOperations = [savedScanFiles = savedScanFiles_](Task available) {
    savedScanFiles->waitForOperations(std::move(available));
  };
  environment.discardRecoveryPreferences = [] { PreferenceSession::discardRecoveryPreferences(); };
  environment.makeAnalytics = [this] {
    AnalyticsRuntime::Inputs inputs;
    inputs.bundle = &BundleInfo::main();
    inputs.defaults = PreferenceSession::defaults();
    inputs.mainQueue = &mainQueue_;
    return AnalyticsRuntime::makeComponents(std::move(inputs));
  };
  return environment;
}

}  // namespace quorrel
