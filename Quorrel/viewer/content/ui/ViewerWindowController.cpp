/*
 * Runs one viewer window from creation to close. The constructor builds the model, an empty window
 * and the menu actions; the first showWindow fills in the content, installs the observers and then
 * starts the feed from the volume actor. Closing, destruction and detaching all end in teardown,
 * which sets closed_, the flag that stops later shows, menu commands and frame saves. A window can
 * pass between controllers: detachWindow strips it and gives it up, and adoptWindow takes it in
 * before the new controller's first show.
 */
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRectF>
#include <QTimer>

#include "Quorrel/changelog/ui/ChangeLogWindowController.h"
#include "Quorrel/coverageviews/ui/UnreadableItemsWindow.h"
#include "Quorrel/actions/ActionService.h"
#include "Quorrel/actions/ui/FileManagerReveal.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/content/ViewerInvestigationPresentation.h"
#include "Quorrel/viewer/content/ui/DesktopReduceMotion.h"
#include "Quorrel/viewer/content/ui/HostedQtWindow.h"
#include "Quorrel/viewer/content/ui/ViewerItemMenu.h"
#include "Quorrel/viewer/content/ui/ViewerStorageDashboardWindow.h"
#include "Quorrel/viewer/visualizations/ui/SunburstWidget.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "Quorrel/viewer/model/ViewerPresentationForwarding.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/ResponderTakesListKeys.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "Quorrel/viewer/window/ui/ViewerWindowFrame.h"
#include "Quorrel/widgets/ui/MenuItemText.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

QString viewerWindowTitle(const std::string& rootPath) {
  return QStringLiteral("Quorrel — ") + QString::fromStdString(displayedName(rootPath));
}

// An update must not relaunch the app while a move, deletion or compression in this window runs:
// each one holds the install safety gate from its start to its end. The service tells it from its
// own queue; the gate lives on the main queue.
std::function<void(bool)> fileActionActivityObserver(std::function<std::shared_ptr<UpdateInstallSafetyGate>()> gate,
                                                     Executor& mainQueue, const std::string& rootPath) {
  if (!gate) {
    return {};
  }
  // The queue is captured by reference and must outlive the observer. The root path is copied,
  // since a file action can end after the caller's string has gone.
  return [gate = std::move(gate), &mainQueue, rootPath](bool inProgress) {
    mainQueue.post([gate, rootPath, inProgress] {
      // The gate is looked up on the main queue at each start and each end; if there is none at
      // that moment, the report is dropped.
      const std::shared_ptr<UpdateInstallSafetyGate> held = gate();
      if (!held) {
        return;
      }
      // Begin and end name the same activity and root path, so that an end can be matched with its
      // beginning.
      if (inProgress) {
        held->beginWork(UpdateInstallSafetyGate::Activity::filesystemMutation, rootPath);
      } else {
        held->endWork(UpdateInstallSafetyGate::Activity::filesystemMutation, rootPath);
      }
    });
  };
}

}  // namespace

// Members are initialised in the order of their declaration, and auxiliaryWindowFactories reads
// services_, so services_ must be declared before auxiliaryWindows_. That call also runs before
// model_ exists: the factories may capture this, but must not use the model until a window is
// opened.
ViewerWindowController::ViewerWindowController(Services services, Arguments arguments)
    : services_(std::move(services)),
      rootPath_(std::move(arguments.rootPath)),
      volumeActor_(std::move(arguments.volumeActor)),
      ownsActor_(arguments.ownsActor),
      startsActorOnShow_(arguments.startsActorOnShow),
      accessContext_(arguments.operationAccessContext ? std::move(arguments.operationAccessContext)
                                                      : std::make_shared<OperationAccessContext>()),
      auxiliaryWindows_(auxiliaryWindowFactories()) {
  ViewerViewModel::Arguments modelArguments;
  modelArguments.rootPath = rootPath_;
  modelArguments.volumeActor = volumeActor_;
  modelArguments.activeVisualization = SettingsStore::activeVisualization(*services_.settings);
  modelArguments.isSnapshotTier = arguments.isSnapshotTier;
  modelArguments.storageCapacityRootPath = std::move(arguments.storageCapacityRootPath);
  modelArguments.storageScanRootKind = arguments.storageScanRootKind;
  // Without a store from the services the window gets one of its own.
  modelArguments.investigationFilterStore = services_.investigationFilterStore
                                                ? services_.investigationFilterStore
                                                : std::make_shared<InvestigationFilterStore>();
  modelArguments.viewerFilesystemReader = ViewerFilesystemReader::make(ViewerFilesystemReader::systemCapacityRead(),
                                                                       services_.clock);
  // The window acts on its root's items through a lease on the same location it reads.
  ActionService::Providers actionProviders;
  actionProviders.reveal = postRevealInFileManager;
  actionProviders.updateActivity = fileActionActivityObserver(services_.updateInstallSafetyGate, services_.mainQueue,
                                                              rootPath_);
  // The same access context goes to the action service here and to Quick Look below, so the one
  // invalidate in teardown reaches both.
  modelArguments.actionService = ActionService::make(std::move(actionProviders), rootPath_, accessContext_);
  modelArguments.revealInFileManager = revealInFileManager;
  // The path is a string of bytes in the file system's encoding, so decodeName turns it into text
  // rather than a fixed conversion.
  modelArguments.copyToClipboard = [](const std::string& path) {
    QApplication::clipboard()->setText(QFile::decodeName(QByteArray::fromStdString(path)));
  };
  model_ = ViewerViewModel::make({.mainQueue = services_.mainQueue,
                                  .clock = services_.clock,
                                  .settings = services_.settings,
                                  .notifications = services_.notifications,
                                  .baselineStore = services_.baselineStore},
                                 std::move(modelArguments));
  requests_ = &ViewerRenderRequests::attach(*model_,
                                            {.mainQueue = services_.mainQueue,
                                             .workers = ComputeExecutor::shared(),
                                             .disposal = ComputeExecutor::shared(),
                                             .clock = services_.clock,
                                             .settings = services_.settings,
                                             .currentDate = currentTimestamp},
                                            std::make_shared<const VisualizationRenderEngine>());
  if (services_.quickLook) {
    services_.quickLook->setAccessContext(accessContext_, rootPath_);
  }

  window_ = new QWidget(nullptr, Qt::Window);
  // The window has to survive its own close: the event filter is still handling the event then,
  // and the destructor deletes the window later.
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->setObjectName(QStringLiteral("viewer.window"));
  window_->setWindowTitle(viewerWindowTitle(rootPath_));
  window_->setMinimumSize(minimumWidth, minimumHeight);
  window_->resize(contentWidth, contentHeight);
  // Comes after the default size, so that a saved frame has the last word.
  if (services_.frames) {
    applyViewerWindowFrame(*window_, rootPath_, *services_.frames);
  }
  // Installed after the sizing above, so those first moves and resizes are not written back as a
  // saved frame.
  window_->installEventFilter(this);
  makeCommandActions();
}

// Starts from the factories the services bring. The change log and storage entries are filled in
// only where empty, but an inspectorWindow service replaces whatever inspector factory is there,
// because it also takes this window's unreadable-items actions.
ViewerAuxiliaryWindows::Factories ViewerWindowController::auxiliaryWindowFactories() {
  ViewerAuxiliaryWindows::Factories factories = services_.auxiliaryWindows;
  auto& changeLog = factories[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::changeLog)];
  if (!changeLog) {
    // `this` owns the windows, so outlives their handlers.
    changeLog = changeLogWindowFactory(
        [quickLook = services_.quickLook](const std::string& path) {
          if (quickLook) {
            quickLook->preview(path);
          }
        },
        [this] { bringToFront(); });
  }
  if (services_.inspectorWindow) {
    factories[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::inspector)] =
        [make = services_.inspectorWindow, this](ViewerViewModel& model) { return make(model, unreadableItemsActions()); };
  }
  auto& storage = factories[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::storageDashboard)];
  if (!storage) {
    storage = storageDashboardWindowFactory(services_.mainQueue, services_.settings,
                                            unreadableItemsActions().showAction, services_.openHelpAnchor,
                                            services_.openExclusionSettings);
  }
  return factories;
}

// The controller keeps one Unreadable Items window: the first call makes it, and later calls give
// the same window the newer snapshot. After the viewer has closed the action does nothing.
UnreadableItemsEnvironmentActions ViewerWindowController::unreadableItemsActions() {
  return {.showAction = [this](const UnreadableItemsSnapshot& snapshot) {
    if (closed_) {
      return;
    }
    if (!unreadableItems_) {
      // Neither action captures this, because the window may outlive the controller. Reveal needs
      // nothing from the viewer, and rescan does nothing once the model has gone.
      UnreadableItemsViewActions actions{
          .reveal =
              [](const std::vector<std::string>& paths) {
                for (const std::vector<std::string>& group : UnreadableItemsWindowViewModel::revealGroups(paths)) {
                  revealItemsInFileManager(group);
                }
              },
          .rescan =
              [model = std::weak_ptr(model_)](const std::vector<std::string>& paths) {
                if (const auto alive = model.lock()) {
                  alive->rescans().rescanItems(paths);
                }
              }};
      unreadableItems_ = std::make_unique<UnreadableItemsWindow>(snapshot, rootPath_, std::move(actions),
                                                                 services_.settings);
    }
    unreadableItems_->show(snapshot);
  }};
}

// Needs model_ and auxiliaryWindows_ to exist. Services that are absent leave their entries in the
// environment empty, which the command set sees when it works out what it can offer.
void ViewerWindowController::makeCommandActions() {
  ViewerCommands::Environment environment;
  environment.settings = services_.settings;
  environment.notifications = &services_.notifications;
  if (const auto quickLook = services_.quickLook) {
    environment.preview = [quickLook](const std::string& path) { quickLook->preview(path); };
  }
  environment.windows = &auxiliaryWindows_;
  environment.showDuplicateAnalysis = services_.showDuplicateAnalysis;
  if (const std::shared_ptr<SavedScanFileOperation> files = services_.savedScanFiles) {
    completedScanSave_ = CompletedScanSave::make(model_, {.files = files,
                                                          .chooseDestination = services_.chooseSavedScanDestination,
                                                          .updateInstallSafetyGate = services_.updateInstallSafetyGate});
    environment.saveCompletedScan = [save = completedScanSave_] { save->runSavePanel(); };
    environment.isSavedScanFileOperationRunning = [files] { return files->isRunning(); };
  }
  commands_ = std::make_unique<ViewerCommands>(model_, std::move(environment));
  // A command's enum value is its index in actions_, so the values must run from 0 without gaps up
  // to the count.
  for (std::size_t index = 0; index < viewerCommandCount; ++index) {
    const auto command = static_cast<ViewerCommand>(index);
    const ViewerCommandLabel label = viewerCommandLabel(command);
    auto* action = new QAction(menuItemText(label.title), this);
    // Portable text reads key names such as Ctrl the same way whatever language the desktop uses.
    action->setShortcut(QKeySequence(QString::fromUtf8(label.shortcut.data(), static_cast<qsizetype>(label.shortcut.size())),
                                     QKeySequence::PortableText));
    // Actions live as long as the controller, which can be longer than the viewer is open, so a
    // trigger after the close is ignored.
    connect(action, &QAction::triggered, this, [this, command] {
      if (!closed_) {
        commands_->perform(command);
      }
    });
    actions_[index] = action;
  }
  // The first states are set by hand, since the subscription below reports only later changes.
  refreshCommandStates();
  commandStateChanges_ = model_->objectWillChange.subscribe([this] {
    // On the next turn, once the announced change has landed; once for a burst of changes.
    if (!commandRefreshPending_) {
      commandRefreshPending_ = true;
      // With this as the timer's context, the call is dropped if the controller is destroyed
      // before the next turn.
      QTimer::singleShot(0, this, [this] {
        refreshCommandStates();
        followUnreadableItems();
      });
    }
  });
}

ViewerToolbarHandlers ViewerWindowController::toolbarHandlers() {
  // Each opener is there only when its window or service is. `this` owns the window the toolbar
  // lives in, so outlives the toolbar.
  ViewerToolbarHandlers handlers;
  const auto opener = [this](ViewerCommand command) -> std::function<void()> {
    // Availability is asked once, when the toolbar is made. An empty function is the sign that
    // there is nothing to open.
    if (!commands_->isAvailable(command)) {
      return {};
    }
    return [this, command] { commands_->perform(command); };
  };
  handlers.onShowInspector = opener(ViewerCommand::showInspector);
  handlers.onShowAgeSizeAnalysis = opener(ViewerCommand::ageSizeAnalysis);
  handlers.onShowDuplicateAnalysis = opener(ViewerCommand::verifiedDuplicates);
  handlers.onShowInvestigationFilter = opener(ViewerCommand::searchAndFilter);
  // Storage does not use the shared opener because its handler has to pass a band on.
  if (commands_->isAvailable(ViewerCommand::storageAccounting)) {
    handlers.onShowStorageDashboard = [this](const std::optional<std::string>& bandID) {
      commands_->showStorageDashboard(bandID);
    };
  }
  return handlers;
}

ScanStatusLineHandlers ViewerWindowController::statusLineHandlers() {
  ScanStatusLineHandlers handlers;
  if (const auto coordinator = services_.coordinator) {
    // The coordinator is asked for at each use. The pointer returned is good only while something
    // else keeps the coordinator alive, since the shared_ptr here ends with the call.
    handlers.memoryTimeline = [coordinator]() -> MemoryTimelineController* {
      const std::shared_ptr<AppCoordinator> app = coordinator();
      return app ? &app->memoryTimeline().controller() : nullptr;
    };
    handlers.showMemoryTimeline = [coordinator] {
      if (const std::shared_ptr<AppCoordinator> app = coordinator()) {
        app->memoryTimeline().showMemoryTimelineWindow();
      }
    };
  }
  if (commands_->isAvailable(ViewerCommand::changes)) {
    handlers.onShowChangeLog = [this] { commands_->perform(ViewerCommand::changes); };
  }
  handlers.unreadableItemsActions = [this] { return unreadableItemsActions(); };
  return handlers;
}

// Updates the list only if it has been opened. When the model has no coverage to present, the last
// list stays as it is.
void ViewerWindowController::followUnreadableItems() {
  if (!unreadableItems_) {
    return;
  }
  if (const auto presentation = model_->scanCoveragePresentation()) {
    unreadableItems_->follow(
        UnreadableItemsSnapshot::make(presentation->unreadableReport, presentation->observedUnreadableCount));
  }
}

void ViewerWindowController::refreshCommandStates() {
  // Cleared before the states are read, so that a change announced from here on schedules another
  // refresh.
  commandRefreshPending_ = false;
  for (std::size_t index = 0; index < viewerCommandCount; ++index) {
    const ViewerCommandState state = commands_->state(static_cast<ViewerCommand>(index));
    QAction* action = actions_[index];
    action->setEnabled(state.enabled && !closed_);
    // A command with no checked value is no toggle: it becomes a plain action, and the false
    // leaves no old tick behind.
    action->setCheckable(state.checked.has_value());
    action->setChecked(state.checked.value_or(false));
    action->setVisible(!state.hidden);
  }
}

ViewerWindowController::~ViewerWindowController() {
  // The list is dropped before teardown on purpose: releaseUnreadableItems would otherwise leave a
  // visible one open.
  if (!closed_) {
    // Not closed by the user: the app is going, and every window with it.
    unreadableItems_.reset();
    teardown();
  }
  // Null after detachWindow has given the window away, and deleting null does nothing.
  delete window_.data();
}

// The first call alone builds the content, hooks and observers. Later calls show the window again,
// bring it back if minimised and raise it.
void ViewerWindowController::showWindow() {
  if (closed_ || !window_) {
    return;
  }
  const bool first = !hasStartedForwarding_;
  if (first) {
    // From here the window counts as filled, even when there is no feed to start; adoptWindow
    // refuses to swap windows once this is set.
    hasStartedForwarding_ = true;
    const bool heatmapEnabled = SettingsStore::heatmapVisualizationEnabled(*services_.settings);
    content_ = new ViewerRootView(model_, services_.slotFactories, requests_, services_.settings,
                                  {services_.clock, services_.mainQueue, services_.notifications}, heatmapEnabled,
                                  toolbarHandlers(), &services_.clock, window_);
    content_->setStatusLineHandlers(statusLineHandlers());
    content_->setHelpOpener(services_.openHelpAnchor);
    // The keys the item menus show act on the selection anywhere in the window; they leave with
    // the content when another controller takes the window over.
    content_->addAction(action(ViewerCommand::moveToTrash));
    content_->addAction(action(ViewerCommand::deletePermanently));
    // The answer comes only while the content lives: it is the reply's context.
    readDesktopReduceMotion(content_, [content = content_](bool reduce) { content->setReduceMotion(reduce); });
    content_->layOutIn(*window_, services_.makeMenuBar ? services_.makeMenuBar(*this) : nullptr);
    // A click on the free or other-used tile explains it in the storage window.
    const auto investigation = viewerInvestigationPresentation(model_);
    // Each visualization is checked before it gets its hooks, as the content may have none.
    if (TreemapWidget* treemap = content_->visualization()) {
      treemap->setHooks({.investigation = investigation,
                         .showStorageAccountingDetails =
                             [this](TreemapCapacityBand band) {
                               commands_->showStorageDashboard(std::string(rawValue(band)));
                             },
                         .menuEnvironment = itemMenuEnvironment()});
    }
    installInvestigationHooks(investigation);
    // The token is kept so that teardown can end the observation by putting an empty one in its
    // place.
    heatmapSetting_ = services_.notifications.addObserver(
        std::string(settings_notifications::experimentalVisualizationsChanged), services_.mainQueue, [this](const Notification&) {
          if (!closed_ && content_ != nullptr) {
            content_->setHeatmapEnabled(SettingsStore::heatmapVisualizationEnabled(*services_.settings));
          }
        });
    for (const std::string_view name :
         {settings_notifications::safeModeChanged, settings_notifications::semanticColorLegendVisibilityChanged,
          settings_notifications::debugSettingsChanged, settings_notifications::semanticColorModeChanged}) {
      settingObservers_.push_back(
          services_.notifications.addObserver(std::string(name), services_.mainQueue, [this](const Notification&) {
            if (!closed_ && content_ != nullptr) {
              content_->settingsChanged();
            }
            // The command set reads the same settings, so its menu states are brought up to date
            // along with the content.
            refreshCommandStates();
          }));
    }
  }
  window_->show();
  // The shared window may be minimised: a viewer opened into it comes back with it.
  unminimize(*window_);
  if (!services_.underTestHarness) {
    window_->raise();
  }
  // Key and mouse presses go to the child widgets and not to the window itself, so the filter has
  // to sit on the application. The flag keeps it to one installation and tells teardown whether
  // there is one to remove.
  if (!filterInstalled_) {
    qApp->installEventFilter(this);
    filterInstalled_ = true;
  }
  // The feed starts last, when the content and its observers are there to receive what it brings.
  if (first && startsActorOnShow_ && volumeActor_) {
    forwarding_ = ViewerPresentationForwarding::start(volumeActor_, model_->weakRef(), services_.mainQueue, true);
  }
}

// The callback holds Quick Look itself and not this controller, so a menu does not depend on the
// controller through it.
std::function<NodeContextMenu::Environment()> ViewerWindowController::itemMenuEnvironment() const {
  std::function<void(const std::string&)> preview;
  if (const auto quickLook = services_.quickLook) {
    preview = [quickLook](const std::string& path) { quickLook->preview(path); };
  }
  return viewerMenuEnvironment(model_, DistributionCapabilities::current().includesFinderCompression, std::move(preview));
}

// The sunburst and the aggregate views draw the search from the model too.
void ViewerWindowController::installInvestigationHooks(
    const std::function<InvestigationPresentationState()>& investigation) {
  if (SunburstWidget* sunburst = content_->sunburst()) {
    sunburst->setHooks({.investigation = investigation,
                        .investigationLoading = [model = std::weak_ptr<const ViewerViewModel>(model_)] {
                          const auto live = model.lock();
                          return live && *live->investigation().investigationIsLoading;
                        },
                        .menuEnvironment = itemMenuEnvironment()});
  }
  content_->setAggregateHooks({.investigation = investigation, .menuEnvironment = itemMenuEnvironment()});
}

// Only asks Qt to close: the Close event comes back through eventFilter, and windowClosed does the
// work there.
void ViewerWindowController::closeWindow() {
  if (window_) {
    window_->close();
  }
}

void ViewerWindowController::bringToFront() {
  showWindow();  // also brings a minimised window back
  if (!window_ || closed_) {
    return;
  }
  if (!services_.underTestHarness) {
    window_->activateWindow();
  }
}

// Gives the window up for another controller to adopt. It refuses, changing nothing, when this
// controller owns its actor, has no window or is closed. On success this controller is finished:
// it ends closed and without a window.
std::optional<DetachedHostedWindow> ViewerWindowController::detachWindow() {
  if (ownsActor_ || !window_ || closed_) {
    return std::nullopt;
  }
  // Saving needs window_ to be set and closed_ to be false, so it comes before both change.
  saveFrame();
  QWidget& window = *window_;
  // With the filter gone and window_ null before teardown, later events of the window no longer
  // come here, and the destructor will not delete it.
  window.removeEventFilter(this);
  window_ = nullptr;
  teardown();
  // The next controller lays out its own content in the window.
  delete content_;
  content_ = nullptr;
  // The menu holds this controller's actions: the next controller brings its own.
  if (QLayout* layout = window.layout()) {
    delete layout->menuBar();
    // A widget that still has a layout refuses a new one, so the old one is deleted here.
    delete layout;
  }
  return HostedQtWindow::detach(window);
}

// Takes ownership whatever the outcome: a window that arrives after this controller closed or
// filled its own is deleted. It must therefore be called before the first showWindow.
void ViewerWindowController::adoptWindow(DetachedHostedWindow detached) {
  QWidget* adopted = HostedQtWindow::take(detached);
  if (adopted == nullptr || closed_ || hasStartedForwarding_) {
    delete adopted;
    return;
  }
  // The empty window made by the constructor gives way to the adopted one.
  delete window_.data();
  window_ = adopted;
  // The minimum stays the window's: it may have been lowered for a small screen.
  window_->setWindowTitle(viewerWindowTitle(rootPath_));
  const WindowRect& frame = detached.frame;
  window_->setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
  // Installed after the geometry is set, so the move and resize do not each save a frame; the one
  // save below records the result.
  window_->installEventFilter(this);
  saveFrame();
}

// The application's filter sees the events of all windows. A child widget's window() is its
// top-level window, so the content counts as ours, while a dialog is a window of its own and does
// not. Objects that are not widgets fail the cast.
bool ViewerWindowController::isOwnWindowEvent(QObject* watched) const {
  const auto* widget = qobject_cast<const QWidget*>(watched);
  return widget != nullptr && window_ && widget->window() == window_;
}

// Returns false, and so lets the key go on, when nothing is selected, there is no Quick Look, or
// the focused widget needs the key itself. With no widget focused the window stands in for it.
bool ViewerWindowController::previewSelection() {
  const auto& selected = *model_->navigation().selectedNodePath;
  const QWidget* focus = QApplication::focusWidget();
  if (!selected || !services_.quickLook ||
      !responderTakesListKeys(focus != nullptr ? focus : window_.data(), content_, true)) {
    return false;
  }
  services_.quickLook->preview(*selected);
  return true;
}

// Serves two installations: on the window for moves, resizes and the close, and on the application
// for keys and mouse buttons. Returning true ends the event here; otherwise it goes on to its
// widget.
bool ViewerWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize: saveFrame(); break;
      case QEvent::Close: windowClosed(); break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }
  if (closed_ || !isOwnWindowEvent(watched)) {
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only these four modifiers count, so a Space that carries another flag, such as the keypad's,
    // is still a bare Space.
    const auto held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // previewSelection comes last in the test because it opens the preview itself; it must run
    // only for a bare Space.
    if (key->key() == Qt::Key_Space && held == Qt::NoModifier && previewSelection()) {
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonPress) {
    // These two buttons are swallowed even without a history service, so the widget under the
    // pointer does not see the press.
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (button == Qt::BackButton || button == Qt::ForwardButton) {
      if (services_.navigateHistory) {
        services_.navigateHistory(*model_, button == Qt::BackButton ? HistoryStep::back : HistoryStep::forward);
      }
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void ViewerWindowController::saveFrame() {
  QWidget* const window = window_.data();
  if (!services_.frames || window == nullptr || closed_) {
    return;
  }
  saveViewerWindowFrame(*window, rootPath_, *services_.frames);
}

void ViewerWindowController::windowClosed() {
  // Once the window has been shown, both the application's filter and the window's own can report
  // the same close. The first report does the work, and the second stops here.
  if (closed_) {
    return;
  }
  saveFrame();
  // Taken out before teardown, which clears the member. Taking it also means it can be called only
  // once.
  auto closed = std::exchange(onWindowWillClose, nullptr);
  teardown();
  // An owned actor is shut down first and the callback waits for its reply; with a shared actor
  // the callback runs at once. The reply captures the callback alone, so it does not need this
  // controller to be alive still.
  if (ownsActor_ && volumeActor_) {
    volumeActor_->shutdown(services_.mainQueue, [closed = std::move(closed)] {
      if (closed) {
        closed();
      }
    });
  } else if (closed) {
    closed();
  }
}

void ViewerWindowController::teardown() {
  // Set first, so that whatever the steps below set off already finds the viewer closed.
  closed_ = true;
  if (filterInstalled_) {
    qApp->removeEventFilter(this);
    filterInstalled_ = false;
  }
  // The feed stops before the model it feeds.
  if (forwarding_) {
    forwarding_->stop();
    forwarding_.reset();
  }
  // The model is stopped but not released, because content still in the window goes on using it
  // until the window is deleted.
  model_->stop();
  accessContext_->invalidate(FilesystemAccessError::unavailable);
  if (services_.quickLook) {
    services_.quickLook->removeAccessContext(rootPath_);
  }
  auxiliaryWindows_.closeAll();
  releaseUnreadableItems();
  // Empty tokens take the place of the live ones, which ends the observations that call back into
  // this controller.
  heatmapSetting_ = NotificationObserverToken();
  settingObservers_.clear();
  commandStateChanges_ = ObservationToken();
  // After a user's close this is already empty. When the controller is destroyed or its window
  // detached, the callback is dropped without being called.
  onWindowWillClose = nullptr;
}

// The Unreadable Items window stays open after its viewer is gone, until the user closes it: it is
// a list to work through, and its actions need nothing of the viewer but its (weakly held) model.
void ViewerWindowController::releaseUnreadableItems() {
  // release gives up ownership, so the window must delete itself on close or it would never be
  // freed. The pointer is then null and the reset below does nothing; a hidden window keeps its
  // owner until that reset deletes it.
  if (unreadableItems_ && unreadableItems_->isVisible()) {
    unreadableItems_.release()->setAttribute(Qt::WA_DeleteOnClose);
  }
  unreadableItems_.reset();
}

}  // namespace quorrel
