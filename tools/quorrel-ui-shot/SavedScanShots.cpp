/*
 * Draws saved scans in three ways: a given file, a fresh scan that is saved and opened again, and
 * the progress panel alone. The first two meet in drawOpenedSavedScan, which opens the file
 * through a coordinator, waits for the window's visualization and grabs it. Save and open share
 * one file operation object in the second way, so the save must have ended before the file is
 * opened. Window titles and the saved file's path go to standard output.
 */
#include "tools/quorrel-ui-shot/SavedScanShots.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/savedscans/ui/SavedScanProgressWindow.h"
#include "Quorrel/viewer/content/ui/SavedScanWindowController.h"
#include "Quorrel/viewer/content/ui/ViewerColumnBrowserSlot.h"
#include "Quorrel/viewer/content/ui/ViewerCompletenessChip.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "platform/dispatch/MainQueue.h"
#include "tools/quorrel-ui-shot/MainMenuShot.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"

namespace quorrel {
namespace {

constexpr int savedScanShotLimitMs = 300'000;

// Opens `file` through a coordinator of its own and draws the saved scan's window at the
// request's size.
std::expected<QImage, std::string> drawOpenedSavedScan(const ShotRequest& request, const std::string& file,
                                                       const std::shared_ptr<SavedScanFileOperation>& files,
                                                       const std::shared_ptr<UserDefaults>& settings) {
  MainQueue& mainQueue = MainQueue::shared();
  const SavedScanWindowController::Services windowServices{.mainQueue = mainQueue,
                                                           .clock = Clock::system(),
                                                           .settings = settings,
                                                           .notifications = NotificationCenter::defaultCenter(),
                                                           .slotFactories = withViewerCompletenessChip(
                                                               withViewerColumnBrowser({}, mainQueue, nullptr,
                                                                                       DistributionMode::direct)),
                                                           .makeMenuBar = [](SavedScanWindowController& controller) {
                                                             return makeShotViewerMenuBar(controller);
                                                           }};
  // Filled by makeSavedScanWindow below. It stays null when the open fails before a window is
  // made, and otherwise keeps the window within the shot's reach.
  std::shared_ptr<SavedScanWindowController> shown;
  AppCoordinatorServices services;
  services.mainQueue = &mainQueue;
  services.defaults = settings;
  services.savedScanFiles = files;
  // Holds references to this function's locals, so the coordinator is shut down before the
  // function returns.
  services.makeSavedScanWindow = [&](PreparedSavedScanImport prepared) {
    shown = std::make_shared<SavedScanWindowController>(windowServices, std::move(prepared));
    if (const auto size = request.configuration.viewerWindowSize) {
      QWidget& window = *shown->window();
      // The minimum is lowered first, as Qt would otherwise keep a smaller request from taking
      // effect.
      window.setMinimumSize(std::min(window.minimumWidth(), static_cast<int>(size->width)),
                            std::min(window.minimumHeight(), static_cast<int>(size->height)));
      window.resize(static_cast<int>(size->width), static_cast<int>(size->height));
    }
    return shown;
  };
  const auto coordinator = AppCoordinator::make(std::move(services));
  std::optional<bool> opened;
  coordinator->openSavedScan(file, SavedScanImportPolicy::defaultPolicy(), [&opened](bool answer) { opened = answer; });
  std::expected<QImage, std::string> picture = std::unexpected("nothing was drawn");
  // Three failures end here: no answer in time, a refusal, or an answer without a window. The
  // order matters, since `opened` may be read only once the wait has seen a value in it.
  if (!runViewerShotLoopUntil([&] { return opened.has_value(); }, savedScanShotLimitMs) || !*opened || !shown) {
    picture = std::unexpected(file + " did not open: " +
                              coordinator->authorizationErrorMessage().value_or("no saved-scan window"));
  } else {
    const auto& model = shown->model();
    // Gives the visualization time to begin: a pipeline that has not started yet would look idle
    // to the next wait.
    runViewerShotLoopUntil([] { return false; }, 300);
    runViewerShotLoopUntil([&] { return !model->cliControl().isVisualizationPipelineActive(*model->navigation().activeVisualization); },
                           savedScanShotLimitMs);
    // The pipeline being idle does not mean that its result is on screen, so the loop runs a
    // little longer to paint it.
    runViewerShotLoopUntil([] { return false; }, 100);
    picture = shown->window()->grab().toImage();
    // The title bar is the desktop's, outside the picture: the title goes to the output.
    std::printf("%s\n", shown->window()->windowTitle().toStdString().c_str());
    shown->closeWindow();
  }
  // Reached after a failed open too, so the coordinator is shut down in both cases.
  bool shutDown = false;
  coordinator->shutDown([&shutDown] { shutDown = true; });
  runViewerShotLoopUntil([&] { return shutDown; }, 10'000);
  // Lets go of the shot's own hold on the window after the coordinator has had its time to shut
  // down.
  shown.reset();
  // Qt puts off deleteLater until control returns to an event loop, so the pending deletions are
  // carried out here by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return picture;
}

std::shared_ptr<UserDefaults> savedScanShotSettings() {
  // A shot never writes the user's settings.
  const auto settings = UserDefaults::open("quorrel-ui-shot", {});
  PreferenceSession::configureAtLaunch(false, settings);
  return settings;
}

}  // namespace

std::expected<QImage, std::string> renderSavedScanFileShot(const ShotRequest& request) {
  if (!request.savedScanFile) {
    return std::unexpected("--saved-scan FILE is required");
  }
  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);
  return drawOpenedSavedScan(request, *request.savedScanFile,
                             SavedScanFileOperation::make(mainQueue, &SavedScanProgressWindow::present),
                             savedScanShotSettings());
}

std::expected<QImage, std::string> renderSavedScanScenarioShot(const ShotRequest& request) {
  const auto resolved = shotScanRoot(request, "saved-scan");
  if (!resolved) {
    return std::unexpected(resolved.error());
  }
  const std::string& root = *resolved;
  std::error_code error;
  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);
  const auto settings = savedScanShotSettings();
  const auto files = SavedScanFileOperation::make(mainQueue, &SavedScanProgressWindow::present);
  // The process id keeps two shots that run at the same time from writing the same file.
  const std::string file = std::filesystem::temp_directory_path().string() + "/quorrel-ui-shot-" +
                           std::to_string(getpid()) + ".quorrelscan";
  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  // Goes together with isSnapshotTier below; both describe the same kind of scan.
  configuration.tier = VolumeTier::snapshot;
  const auto actor = VolumeActorAdapter::factory()(std::move(configuration));
  // Gets a value only when the viewer asks for a destination, which shows that the save command
  // got that far.
  std::optional<std::string> proposedName;
  ViewerWindowController viewer(
      {.mainQueue = mainQueue,
       .clock = Clock::system(),
       .settings = settings,
       .notifications = NotificationCenter::defaultCenter(),
       .quickLook = nullptr,
       .frames = std::nullopt,
       .slotFactories = {},
       .savedScanFiles = files,
       .chooseSavedScanDestination = [&](const std::string& name) -> std::optional<std::string> {
         // Answers at once with the prepared path in place of a file dialog, which nobody would be
         // there to close.
         proposedName = name;
         return file;
       }},
      {.rootPath = root,
       .volumeActor = actor,
       .ownsActor = true,
       .isSnapshotTier = true,
       .startsActorOnShow = true,
       .operationAccessContext = nullptr,
       .storageCapacityRootPath = std::nullopt,
       .storageScanRootKind = ScanRootKind::directory});
  viewer.showWindow();
  const auto& model = viewer.model();
  if (!runViewerShotLoopUntil([&] { return model->canSaveCompletedScan(); }, savedScanShotLimitMs)) {
    return std::unexpected("the scan of " + root + " did not complete in time");
  }
  viewer.commands().perform(ViewerCommand::saveCompletedScan);
  // Without a proposed name no save was begun, and there is nothing to wait for. The wait itself
  // tells that the operation ended, not that it succeeded.
  const bool saved = proposedName && runViewerShotLoopUntil([&] { return !files->isRunning(); }, savedScanShotLimitMs);
  bool closed = false;
  // Set before closeWindow, so that the call cannot be missed.
  viewer.onWindowWillClose = [&closed] { closed = true; };
  viewer.closeWindow();
  runViewerShotLoopUntil([&] { return closed; }, 10'000);
  // The file on disk is the proof of the save, as the operation also stops running when it fails.
  if (!saved || !std::filesystem::exists(file, error)) {
    return std::unexpected("the completed scan of " + root + " was not saved");
  }
  // Kept for `--saved-scan`, and named in the output.
  std::printf("saved %s\n", file.c_str());
  return drawOpenedSavedScan(request, file, files, settings);
}

std::expected<QImage, std::string> renderSavedScanProgressShot(const ShotRequest& request) {
  // Any state other than "save" draws the panel for opening.
  const SavedScanFileOperationKind kind =
      request.state == "save" ? SavedScanFileOperationKind::save : SavedScanFileOperationKind::open;
  SavedScanProgressWindow panel(kind);
  panel.show();
  // No file operation is behind this panel; the 200 ms are for its layout and first paint.
  runViewerShotLoopUntil([] { return false; }, 200);
  std::printf("%s\n", panel.windowTitle().toStdString().c_str());
  return panel.grab().toImage();
}

}  // namespace quorrel
