/*
 * Scans one folder in a viewer window, brings the viewer into the requested state and returns a
 * picture of the window or of one part of it. Settings come first, because widgets read them when
 * they are made; then the window is shown and the scan awaited, and only then are filter,
 * selection, zoom and staged states applied to the model. Model work finishes through the main
 * queue, so each step is followed by a wait in runViewerShotLoopUntil, which keeps events flowing
 * on this thread. Menus and popovers are painted onto the finished picture afterwards.
 */
#include "tools/quorrel-ui-shot/ViewerShot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/diagnostics/MemoryTimelineController.h"
#include "Quorrel/viewer/content/FirstScanLesson.h"
#include "Quorrel/viewer/content/ViewerInvestigationPresentation.h"
#include "Quorrel/viewer/content/ui/FileKindStatsPanelView.h"
#include "Quorrel/viewer/content/ui/ViewerCompletenessChip.h"
#include "Quorrel/viewer/content/ui/ViewerColumnBrowserSlot.h"
#include "Quorrel/viewer/content/ui/ViewerFileBrowserSlot.h"
#include "Quorrel/viewer/content/ui/ViewerAgeSizeAnalysisWindow.h"
#include "Quorrel/viewer/content/ui/ViewerSearchFilterWindow.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "Quorrel/viewer/content/ui/WatchTimingPopover.h"
#include "Quorrel/viewer/content/ui/WatchTimingStatusItem.h"
#include "tools/quorrel-ui-shot/AgeSizeShot.h"
#include "tools/quorrel-ui-shot/SearchFilterShot.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerItemRescanActions.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"
#include "Quorrel/viewer/visualizations/ui/IcicleWidget.h"
#include "Quorrel/viewer/visualizations/ui/SunburstWidget.h"
#include "Quorrel/viewer/visualizations/ui/GrowthView.h"
#include "Quorrel/viewer/visualizations/ui/HeatmapWidget.h"
#include "Quorrel/viewer/visualizations/ui/LeaderboardView.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"
#include "tools/quorrel-ui-shot/InspectorShot.h"
#include "tools/quorrel-ui-shot/MainMenuShot.h"
#include "tools/quorrel-ui-shot/ViewerArrangementShot.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/memory/ProcessFootprintReader.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

// Five minutes, granted to each wait separately and not to the whole shot, so several slow steps
// in a row can add up to more.
constexpr int viewerShotScanLimitMs = 300'000;

// The settings a treemap reads when it is made: its colour mode and legend.
void applyViewerShotTreemapSettings(UserDefaults& defaults, const ViewerShotSettings& settings) {
  // A name that maps to no colour mode is ignored and leaves the mode as it was; no error is
  // reported for it.
  if (const auto mode = fromRawValue<SemanticColorMode>(settings.colorMode.value_or(""))) {
    SettingsStore::setSemanticColorMode(*mode, defaults);
  }
  SettingsStore::setSemanticColorLegendVisible(settings.legend, defaults);
  (void)SettingsStore::freeSpaceVisible(defaults);  // the app's one-time hiding, which must not undo what follows
  if (settings.freeSpace) {
    SettingsStore::setFreeSpaceVisible(true, defaults);
  }
}

// The capacity tiles as the model measured its volume, the free-space tile at the size its growth
// after the scan would end at.
void applyViewerShotCapacity(ViewerViewModel& model, const ViewerShotSettings& settings) {
  if (settings.hideOtherUsed) {
    model.capacity().setShowOtherUsedSpace(false);
  }
  // The model's setter is called only when the flag is already on. With the flag off nothing
  // happens here.
  if (*model.capacity().showFreeSpace) {
    model.setShowFreeSpace(true);
  }
}

// Expects a model whose scan has completed, as the staged states below copy its file count and
// bytes. Names that map to no kind are skipped silently; icicle is one of them, and
// renderViewerShot handles it separately.
void applyViewerShotSettings(ViewerViewModel& model, const ViewerShotSettings& settings) {
  if (settings.visualization) {
    if (const auto kind = fromRawValue<VisualizationKind>(*settings.visualization)) {
      model.navigation().showVisualization(*kind);
    }
  }
  if (settings.zoom) {
    model.navigation().zoom(*settings.zoom);
  }
  // One path is selected as a committed navigation step, while several go through the browser's
  // multiple selection with the last one focused: a, b and c select all three and focus c. An
  // empty list leaves the selection alone.
  if (settings.select.size() == 1) {
    model.navigation().selectNode(settings.select.front(), ViewerViewModel::SelectionHistoryPolicy::committed);
  } else if (!settings.select.empty()) {
    BrowserItemSelection selection;
    selection.paths.insert(settings.select.begin(), settings.select.end());
    selection.focusedPath = settings.select.back();
    model.navigation().applyBrowserSelection(std::move(selection));
  }
  if (const std::optional<FileKindCategory> kind =
          settings.category ? fromRawValue<FileKindCategory>(*settings.category) : std::nullopt) {
    model.fileKinds().selectFileKindCategory(*kind);
  }
  // The states are painted over a finished scan, which is not run again. The progress is set
  // before the state, so whoever reacts to the state already finds the counts. A later wait for
  // the scan to end would run to its limit, since nothing here takes the scanning state back.
  if (settings.state == ViewerShotSettings::State::scanning) {
    ScanProgress progress;
    progress.filesSeen = *model.snapshotFileCount;
    progress.bytesSeen = *model.snapshotTotalBytes;
    model.scanProgress = progress;
    model.scanState = ViewerScanState::scanning;
  } else if (settings.state == ViewerShotSettings::State::aborted) {
    model.scanState = ViewerScanState::aborted;
  } else if (settings.state == ViewerShotSettings::State::unavailable) {
    model.volumeUnavailableReason = std::string(ViewerViewModel::volumeNotMonitoredText);
  }
}

// The search the shot names: the filter in the file at `path`, as the Search & Filter panel
// would apply it (no recent search recorded), once its evaluation has published.
std::optional<std::string> applyViewerShotFilter(ViewerViewModel& model, const std::string& path,
                                                 const std::optional<std::string>& modeName) {
  // Parsing runs with exceptions off, so bad JSON comes back as a discarded value. A file that
  // cannot be opened and an empty one are refused by the same test. The function returns the
  // refusal text, or nullopt once the filter is applied.
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!file || json.is_discarded()) {
    return "--filter wants a file holding an investigation filter in JSON: " + path;
  }
  // The nesting depth is bounded here, so a filter nested deeper than an investigation query
  // permits is refused before it reaches the model.
  auto filter = InvestigationFilter::fromJson(json, InvestigationQuery::kMaximumFilterDepth);
  if (!filter) {
    return "--filter " + path + ": " + filter.error().message();
  }
  const auto mode = fromRawValue<InvestigationFilterMode>(modeName.value_or("highlightOnly"));
  if (!mode) {
    return "--filter-mode is includeMatches, excludeMatches or highlightOnly";
  }
  model.investigation().applyInvestigationFilter(*filter, *mode, true, false, ViewerInvestigation::defaultInvestigationSort());
  // The error is read directly after the call, before waiting, so a filter the model turns down at
  // once is reported with the model's own text.
  if (model.investigation().investigationError->has_value()) {
    return "--filter " + path + ": " + **model.investigation().investigationError;
  }
  runViewerShotLoopUntil([&model] { return !*model.investigation().investigationIsLoading; }, viewerShotScanLimitMs);
  return std::nullopt;
}

// The item's context menu, open over the middle of the window, as a right click on the item in
// a visualisation would show it.
void drawViewerShotContextMenu(QPixmap& picture, QWidget& window, const std::shared_ptr<ViewerViewModel>& model,
                               const std::string& path) {
  // The scanned tree is rooted at a canonical path, so a path through a link has to be resolved
  // before it can match a node. The weak form also accepts a path whose last parts do not exist,
  // and if resolving fails the text is used as given.
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  NodeContextMenu::Owner owner;
  owner.target = error ? path : canonical.string();
  // The kind is set only when the tree holds the item; otherwise the menu is built from the bare
  // path.
  if (const std::optional<IndexNodeView> node = model->node(owner.target)) {
    owner.kind = node->kind();
  }
  owner.allowsRescan = true;
  owner.onRequest = [model](ActionRequest request) { model->fileActions().requestAction(std::move(request)); };
  owner.onZoomToDirectory = [model](const std::string& folder) { model->navigation().zoom(folder); };
  NodeContextMenu::Environment environment =
      NodeContextMenu::Environment::current(DistributionCapabilities::current().includesFinderCompression,
                                            itemRescanActionsForViewer(model), {});
  NodeContextMenuView menu(NodeContextMenu(std::move(owner), std::move(environment)), &window);
  // A popup returns at once, where exec would block in its own loop until the menu closed. The
  // short wait after it gives the menu time to lay out and paint.
  menu.popup(window.mapToGlobal(QPoint(window.width() / 2, window.height() / 3)));
  runViewerShotLoopUntil([] { return false; }, 100);
  const QPixmap drawn = menu.grab();
  // A menu is a window of its own and so is absent from a grab of the viewer. It is painted in at
  // the offset it was opened at: for a window of 1200 by 900 that is 600, 300.
  QPainter painter(&picture);
  painter.drawPixmap(QPointF(window.width() / 2.0, window.height() / 3.0), drawn);
  menu.close();
}

// The status line's Watch timing details, open above their button as a click would show them.
bool drawViewerShotWatchTiming(QPixmap& picture, QWidget& window) {
  // By name: the item has no meta-object of its own, so a typed search would take any widget.
  auto* item = dynamic_cast<WatchTimingStatusItem*>(window.findChild<QWidget*>(QStringLiteral("viewer.watch-timing")));
  // A missing or hidden item returns false, which the caller turns into an error rather than
  // delivering a picture without the details.
  if (item == nullptr || !item->isVisible()) {
    return false;
  }
  item->toggleDetails();
  runViewerShotLoopUntil([] { return false; }, 100);
  QWidget* details = item->details();
  if (details == nullptr) {
    return false;
  }
  const QPixmap drawn = details->grab();
  QPainter painter(&picture);
  // The popover's place on screen is converted into window coordinates, so it lands on the picture
  // where it stood relative to the window. This has to happen before it closes.
  painter.drawPixmap(window.mapFromGlobal(details->mapToGlobal(QPoint(0, 0))), drawn);
  details->close();
  return true;
}

// The visualisation alone, in a window of its own at the asked size (else its size in the viewer
// window, which is hidden meanwhile), once the picture for that size is drawn. The icicle, which
// no visualisation kind selects, is only drawn this way.
std::expected<QPixmap, std::string> grabViewerShotVisualization(
    ViewerWindowController& controller, const ShotRequest& request, const std::shared_ptr<UserDefaults>& settings) {
  const auto& model = controller.model();
  const TreemapWidget::Environment environment{Clock::system(), MainQueue::shared(),
                                               NotificationCenter::defaultCenter()};
  std::unique_ptr<QWidget> view;
  // Each branch fills both functions for its own widget, so the waiting code below needs no
  // knowledge of the kind. They hold a plain pointer taken before ownership moves into the view,
  // which stays valid as long as the view lives.
  std::function<bool()> drawn;
  std::function<void()> follow;  // what the window does for its own view after each change of the model
  const std::string kind = request.viewer.visualization.value_or("treemap");
  if (kind == "icicle") {
    auto icicle = std::make_unique<IcicleWidget>(model, controller.requests(), settings, environment, nullptr, nullptr);
    drawn = [widget = icicle.get()] { return widget->shownRender() != nullptr; };
    follow = [widget = icicle.get()] { widget->requestPicture(); };
    view = std::move(icicle);
  } else if (kind == "sunburst") {
    auto sunburst = std::make_unique<SunburstWidget>(model, controller.requests(), settings, environment, nullptr);
    sunburst->setHooks({.investigation = viewerInvestigationPresentation(model),
                        .investigationLoading = {},
                        .menuEnvironment = {}});
    drawn = [widget = sunburst.get()] { return widget->drawnRender() != nullptr; };
    follow = [widget = sunburst.get()] { widget->requestPicture(); };
    view = std::move(sunburst);
  } else if (kind == "treemap") {
    auto treemap = std::make_unique<TreemapWidget>(model, controller.requests(), settings, environment, nullptr);
    treemap->setHooks({.investigation = viewerInvestigationPresentation(model),
                       .showStorageAccountingDetails = {},
                       .menuEnvironment = {}});
    // For the treemap, an empty placeholder text is the sign that a picture is there; the other
    // two are asked for their render directly.
    drawn = [widget = treemap.get()] { return widget->placeholderText().isEmpty(); };
    follow = [widget = treemap.get()] { widget->requestPicture(); };
    view = std::move(treemap);
  } else {
    return std::unexpected("--view-only draws the treemap, the sunburst or the icicle, not " + kind);
  }
  // The fallback size is read before the viewer window is hidden. Clearing the minimum afterwards
  // lets the view take a requested size smaller than its own minimum.
  const QSize inWindow = controller.content()->visualization()->size();
  const auto asked = request.configuration.viewerWindowSize;
  controller.window()->hide();
  view->setMinimumSize(0, 0);
  view->resize(asked ? QSize(static_cast<int>(asked->width), static_cast<int>(asked->height)) : inWindow);
  view->show();
  // The zero timer puts the request off until control is back in the event loop, so it runs after
  // the change being announced and not in the middle of it. With the view as context, a pending
  // call is dropped if the view is destroyed. The token is declared after the view and the
  // function it refers to, so it is destroyed before them.
  const ObservationToken changes = model->objectWillChange.subscribe([&follow, &view] {
    QTimer::singleShot(0, view.get(), [&follow] { follow(); });
  });
  // Both tests are needed: a widget can already hold a picture while the pipeline is still working
  // on a newer one for the changed size.
  const auto settled = [&] { return !model->cliControl().isVisualizationPipelineActive(*model->navigation().activeVisualization); };
  if (!runViewerShotLoopUntil([&] { return drawn() && settled(); }, viewerShotScanLimitMs)) {
    return std::unexpected("the " + kind + " was not drawn in time");
  }
  runViewerShotLoopUntil([] { return false; }, 100);
  return view->grab();
}

// The shot's viewer opens the app's Age & Size and Search & Filter windows, remembering no frame.
ViewerAuxiliaryWindows::Factories shotAuxiliaryWindows() {
  ViewerAuxiliaryWindows::Factories factories;
  // The kind's numeric value is the index, so each factory must sit at the entry of its own kind.
  factories[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::ageSizeAnalysis)] =
      ageSizeAnalysisWindowFactory(
          {.frames = nullptr, .offersCompression = DistributionCapabilities::current().includesFinderCompression, .preview = {}});
  factories[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::investigationFilter)] =
      searchFilterWindowFactory({.offersCompression = DistributionCapabilities::current().includesFinderCompression,
                                 .preview = {},
                                 .bringsToFront = false});
  return factories;
}

}  // namespace

// Runs the event loop in place until the condition holds, and returns whether it did. The
// condition is tested before the clock, so one that is already true returns without handling an
// event, and one that turns true in the last pass still counts. The limit is checked only between
// passes, so a slow handler can overrun it. A condition that is never true makes a plain pause:
// with a limit of 300, events are handled for a little over 300 ms.
bool runViewerShotLoopUntil(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.elapsed() > limitMs) {
      return false;
    }
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

// The File Kinds panel of the scanned tree on its own, at the shot's size: the summary, or the
// list of `--file-kind`'s files once its first page is in.
static QPixmap renderFileKindsPanel(const std::shared_ptr<ViewerViewModel>& model, const ShotRequest& request,
                             MainQueue& mainQueue, const std::shared_ptr<UserDefaults>& settings) {
  // The panel is separate from the one in the viewer window but shares its model, so a kind
  // selected here changes the selection there too. Without a requested size it is 320 by 640.
  FileKindStatsPanelView panel(model, {Clock::system(), mainQueue, NotificationCenter::defaultCenter(), settings});
  const auto size = request.configuration.viewerWindowSize;
  panel.resize(size ? static_cast<int>(size->width) : 320, size ? static_cast<int>(size->height) : 640);
  panel.show();
  runViewerShotLoopUntil([&] { return model->fileKinds().fileKindStats->has_value(); }, viewerShotScanLimitMs);
  // The kind is selected only after the statistics are in, and the second wait starts after the
  // selection. Without a recognised kind the panel stays on its summary.
  if (const auto kind = fromRawValue<FileKindCategory>(request.viewer.fileKind.value_or(""))) {
    model->fileKinds().selectFileKindCategory(*kind);
    runViewerShotLoopUntil([&] { return !*model->fileKinds().fileKindConstituentIsLoading; }, viewerShotScanLimitMs);
  }
  runViewerShotLoopUntil([] { return false; }, 100);
  // A text that arrived with the last delivery lays out before the grab, not after it.
  QCoreApplication::sendPostedEvents();
  return panel.grab();
}

// Returns the scan root as an absolute path with links resolved, so that later paths can be
// compared with it. The scenario name only goes into the message for a missing option. A path that
// does not exist and a path to a plain file give the same second message, and neither throws.
std::expected<std::string, std::string> shotScanRoot(const ShotRequest& request, std::string_view scenario) {
  if (!request.configuration.scanRoot) {
    return std::unexpected("the " + std::string(scenario) + " scenario needs --scan-root DIR");
  }
  std::error_code error;
  std::string root = std::filesystem::canonical(*request.configuration.scanRoot, error).string();
  if (error || !std::filesystem::is_directory(root, error)) {
    return std::unexpected("--scan-root is not a folder: " + *request.configuration.scanRoot);
  }
  return root;
}

std::expected<QImage, std::string> renderViewerShot(const ShotRequest& request) {
  const auto resolved = shotScanRoot(request, "viewer");
  if (!resolved) {
    return std::unexpected(resolved.error());
  }
  const std::string& root = *resolved;
  std::error_code error;
  // Two-folder shots leave before anything is set up here, because the arrangement binds the main
  // queue and opens its own settings.
  if (request.viewer.thenOpen) {
    return renderViewerArrangementShot(request, root);
  }
  MainQueue& mainQueue = MainQueue::shared();
  // The binding comes before the actor and the controller are made, as their results arrive
  // through this queue and the waits below depend on its deliveries.
  bindMainQueueToEventLoop(mainQueue);
  // A shot never writes the user's settings, nor reads their Read-Only Mode.
  const auto settings = UserDefaults::open("quorrel-ui-shot", {});
  // The session is configured first, so that a requested Read-Only Mode is written on top of it
  // and not before it.
  PreferenceSession::configureAtLaunch(false, settings);
  if (request.viewer.readOnly) {
    settings->set(settings::safeModeEnabled.key, true);
  }
  applyViewerShotTreemapSettings(*settings, request.viewer);
  if (request.viewer.visualization == rawValue(VisualizationKind::heatmap)) {
    SettingsStore::setHeatmapVisualizationEnabled(true, *settings);
  }
  if (const auto design = fromRawValue<LeaderboardRowDesign>(request.viewer.leaderboardDesign.value_or(""))) {
    SettingsStore::setLeaderboardRowDesign(*design, *settings);
  }
  // Only the exact word columns picks the column browser; any other value that was given picks the
  // details list. With no value the setting is not touched.
  if (request.viewer.fileList) {
    SettingsStore::setFileBrowserDisplayStyle(request.viewer.fileList == "columns" ? FileBrowserDisplayStyle::columnBrowser
                                                                                   : FileBrowserDisplayStyle::detailsList,
                                              *settings);
  }
  if (request.viewer.lesson) {
    FirstScanLesson::arm(*settings, false);
  }
  if (request.viewer.diagnostics) {
    SettingsStore::setDebugDiagnosticsEnabled(true, *settings);
    SettingsStore::setShowVisualizationRedrawTiming(true, *settings);
  }
  // The app's memory timeline, sampling this process, for the status line's RAM indicator.
  ProcessFootprintReader footprints;
  // The sampler refers to the reader above by reference, so the reader has to be declared first
  // and outlive the timeline. A failed reading becomes nullopt, not a sample of zero bytes.
  MemoryTimelineController memoryTimeline(mainQueue, Clock::system(), currentTimestamp, [&footprints] {
    const auto reading = footprints.read();
    return reading ? std::optional(MemoryTimelineMemoryReading{reading->footprintBytes, reading->totalSystemBytes})
                   : std::nullopt;
  });

  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.tier = VolumeTier::snapshot;
  const auto actor = VolumeActorAdapter::factory()(std::move(configuration));

  // The slot factories are built from the inside out, each call adding its slot to the set it is
  // handed. Starting scans are kept in a baselines folder under the support directory, and with no
  // such directory there is no baseline store. No window frame is remembered, so each shot starts
  // from the same geometry.
  ViewerWindowController controller(
      {.mainQueue = mainQueue,
       .clock = Clock::system(),
       .settings = settings,
       .notifications = NotificationCenter::defaultCenter(),
       .quickLook = nullptr,
       .frames = std::nullopt,
       .slotFactories = withViewerFileBrowser(
           withViewerFileKindPanel(
               withViewerCompletenessChip(withViewerColumnBrowser({}, mainQueue, nullptr, DistributionMode::direct)),
               {Clock::system(), mainQueue, NotificationCenter::defaultCenter(), settings}),
           {.mainQueue = mainQueue,
            .clock = Clock::system(),
            .settings = settings,
            .notifications = NotificationCenter::defaultCenter(),
            .quickLook = nullptr,
            .distribution = DistributionMode::direct,
            .investigation = {},
            .placement = request.viewer.fileListPlacement == "side" ? FileTreeSidePanePlacement::side
                                                                     : FileTreeSidePanePlacement::bottom}),
       .baselineStore = request.configuration.supportDirectory.empty()
                            ? std::nullopt
                            : std::optional(BaselineStore(request.configuration.supportDirectory + "/baselines")),
       .auxiliaryWindows = shotAuxiliaryWindows(),
       .makeMenuBar = makeShotViewerMenuBar<ViewerWindowController>},
      {.rootPath = root,
       .volumeActor = actor,
       .ownsActor = true,
       .isSnapshotTier = true,
       .startsActorOnShow = true,
       .operationAccessContext = nullptr,
       .storageCapacityRootPath = std::nullopt,
       // Measured as the app measures a path it is given: a whole volume at its mount point.
       .storageScanRootKind = std::nullopt});
  QWidget* window = controller.window();
  // The inspector's shot draws the inspector beside a viewer of the usual size.
  const bool inspectorShot = request.configuration.scenario == UITestLaunchConfiguration::Scenario::inspector;
  // For these two scenarios the requested size belongs to the inspector or panel that is drawn, so
  // the viewer window must not take it.
  const bool fileKindsShot = request.configuration.scenario == UITestLaunchConfiguration::Scenario::fileKinds;
  if (const auto size = request.configuration.viewerWindowSize; size && !inspectorShot && !fileKindsShot) {
    // As a screen smaller than the window's minimum would, a smaller size lowers the minimum.
    window->setMinimumSize(std::min(window->minimumWidth(), static_cast<int>(size->width)),
                           std::min(window->minimumHeight(), static_cast<int>(size->height)));
    window->resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  controller.showWindow();
  // The handler gives out the address of a local object. The timeline is declared before the
  // controller and therefore destroyed after it, which keeps the pointer valid for as long as the
  // status line exists.
  controller.content()->setStatusLineHandlers({.memoryTimeline = [&memoryTimeline] { return &memoryTimeline; },
                                               .showMemoryTimeline = {},
                                               .onShowChangeLog = {},
                                               .unreadableItemsActions = {}});
  const auto& model = controller.model();
  // The state alone is not enough, since it can differ from scanning before the scan has begun.
  // Requiring a root as well means there is a tree to work on from here.
  if (!runViewerShotLoopUntil([&] { return *model->scanState != ViewerScanState::scanning && model->snapshotRoot->has_value(); },
                              viewerShotScanLimitMs)) {
    return std::unexpected("the scan of " + root + " did not complete in time");
  }
  // The filter is evaluated against the finished tree, and before the settings below can stage a
  // scanning or aborted state over it.
  if (request.viewer.filter) {
    if (auto refused = applyViewerShotFilter(*model, *request.viewer.filter, request.viewer.filterMode)) {
      return std::unexpected(*refused);
    }
  }
  // The scan is saved before the visualisation is chosen, so that a Growth view selected below has
  // a starting scan to compare with. Running out of time and a reported failure both end the shot.
  if (request.viewer.saveStartingScan) {
    model->growthBaseline().saveStartingScan();
    if (!runViewerShotLoopUntil([&] { return !*model->growthBaseline().baselineWriteInProgress; }, viewerShotScanLimitMs) ||
        model->growthBaseline().baselineFailure->has_value()) {
      return std::unexpected("the starting scan of " + root + " was not saved");
    }
  }
  applyViewerShotSettings(*model, request.viewer);
  applyViewerShotCapacity(*model, request.viewer);
  // Switching the capacity tiles on or off precedes this wait, so the picture is not taken while
  // the volume is still being measured.
  if (!runViewerShotLoopUntil([&] { return !model->capacity().isSampling(); }, viewerShotScanLimitMs)) {
    return std::unexpected("the capacity of " + root + "'s volume was not measured in time");
  }
  // Sampled once the tree is in, as the app would have by now.
  memoryTimeline.setCollectionEnabled(request.viewer.diagnostics, {});
  TreemapWidget* treemap = controller.content()->visualization();
  treemap->setHooks({.investigation = viewerInvestigationPresentation(model),
                     .showStorageAccountingDetails = [](TreemapCapacityBand) {},
                     .menuEnvironment = {}});
  // Let the window settle: the first-layout clamp and the refresh, which ask for a new picture;
  // then wait until the picture asked for last is drawn (a big tree's layout takes a while, and
  // until then the view shows the previous picture), and for its paint.
  runViewerShotLoopUntil([] { return false; }, 300);
  const auto settled = [&] { return !model->cliControl().isVisualizationPipelineActive(*model->navigation().activeVisualization); };
  runViewerShotLoopUntil(settled, viewerShotScanLimitMs);
  // The Growth comparison first reads the starting scan, then compares.
  runViewerShotLoopUntil([&] { return !model->growthComparison().isLoadingGrowthBaseline() && !model->growthComparison().growthPipeline().active(); },
                         viewerShotScanLimitMs);
  runViewerShotLoopUntil([] { return false; }, 100);
  // The position is in the treemap's own coordinates, not the window's. The event is sent straight
  // to the widget, so the real pointer does not move and need not be over the window.
  if (const auto hover = request.viewer.hover) {
    // The pointer rests there past the tooltip's wait.
    QMouseEvent move(QEvent::MouseMove, QPointF(hover->first, hover->second), treemap->mapToGlobal(QPointF(hover->first, hover->second)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(treemap, &move);
    runViewerShotLoopUntil([] { return false; }, 1'300);
  }
  // The first matching branch wins: a request with both the search filter and the view-only option
  // gives the Search & Filter window. The whole viewer window is the fallback when no part of it
  // was asked for.
  QPixmap picture;
  if (request.viewer.searchFilter) {
    auto search = grabSearchFilterShotWindow(controller, request);
    if (!search) {
      return std::unexpected(search.error());
    }
    picture = QPixmap::fromImage(*search);
  } else if (request.viewer.ageSize) {
    auto ageSize = grabAgeSizeShotWindow(controller, request);
    if (!ageSize) {
      return std::unexpected(ageSize.error());
    }
    picture = QPixmap::fromImage(*ageSize);
  } else if (inspectorShot) {
    // An inspector that could not be drawn becomes a null picture here, which the test at the end
    // turns into an error.
    picture = renderInspectorWindow(*model, request).value_or(QPixmap());
  } else if (fileKindsShot) {
    picture = renderFileKindsPanel(model, request, mainQueue, settings);
  } else if (request.viewer.viewOnly || request.viewer.visualization == "icicle") {
    // The icicle takes this branch even without the view-only option, because the window itself
    // cannot be switched to it.
    auto alone = grabViewerShotVisualization(controller, request, settings);
    if (!alone) {
      return std::unexpected(alone.error());
    }
    picture = std::move(*alone);
  } else {
    picture = window->grab();
  }
  // The overlays change the picture already taken and are drawn in this order, so a later one
  // covers an earlier one where they meet. The last two draw inside the condition itself, and only
  // when they were requested.
  if (request.viewer.contextMenu) {
    drawViewerShotContextMenu(picture, *window, model, *request.viewer.contextMenu);
  }
  if (request.viewer.watchTiming && !drawViewerShotWatchTiming(picture, *window)) {
    return std::unexpected("the status line shows no Watch timing (it needs --diagnostics and a live watch)");
  }
  if (request.viewer.menu && !drawMainMenuOpen(picture, *window, *request.viewer.menu)) {
    return std::unexpected("the main menu has no menu titled " + *request.viewer.menu);
  }
  // The callback is set before the close is requested, so the notice cannot be missed. It writes
  // to a local variable, and the wait keeps events running for up to 10 seconds so that the viewer
  // can finish closing before the locals go.
  bool shutDown = false;
  controller.onWindowWillClose = [&shutDown] { shutDown = true; };
  controller.closeWindow();
  runViewerShotLoopUntil([&] { return shutDown; }, 10'000);
  // The picture is tested only after the window is closed, so a failed drawing still takes the
  // viewer down in the normal way.
  if (picture.isNull()) {
    return std::unexpected("the viewer window could not be drawn");
  }
  return picture.toImage();
}

}  // namespace quorrel
