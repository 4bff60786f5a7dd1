/*
 * Scans a folder in a live viewer window, changes files in a scratch folder inside it one at a
 * time, and returns a picture of the change log window. Control stays in renderChangesShot, whose
 * waits run the event loop under a time limit. The order carries the result: the scratch folder
 * exists before the scan, each change waits for the log's count to grow, and the picture is taken
 * before the scratch folder goes.
 */
#include "tools/quorrel-ui-shot/ChangesShot.h"

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"

namespace quorrel {
namespace {

constexpr int changesShotScanLimitMs = 300'000;
constexpr int changesShotWatchLimitMs = 30'000;

// One change of the turn create, change, rename, delete, on the files of `folder`.
void makeShotChange(const std::filesystem::path& folder, int step) {
  // Four steps share one file number. Step 6 has 6 / 4 = 1 and 6 % 4 = 2, so it renames
  // note-1.txt, which step 4 made, to renamed-1.txt; step 7 then removes that.
  const std::filesystem::path file = folder / ("note-" + std::to_string(step / 4) + ".txt");
  const std::filesystem::path renamed = folder / ("renamed-" + std::to_string(step / 4) + ".txt");
  // A failed rename or remove is not reported from here. The caller judges a step by the log's
  // count alone.
  std::error_code ignored;
  switch (step % 4) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the function returns.
    case 0: std::ofstream(file) << "first line\n"; break;
    case 1: std::ofstream(file, std::ios::app) << "second line\n"; break;
    case 2: std::filesystem::rename(file, renamed, ignored); break;
    default: std::filesystem::remove(renamed, ignored); break;
  }
}

// Finds the window by its object name among the application's top-level windows; a hidden one does
// not count. The caller gets null when there is none, and does not own the result.
QWidget* changeLogShotWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QStringLiteral("changes.window") && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace

std::expected<QImage, std::string> renderChangesShot(const ShotRequest& request) {
  const auto resolved = shotScanRoot(request, "changes");
  if (!resolved) {
    return std::unexpected(resolved.error());
  }
  const std::string& root = *resolved;
  std::error_code error;
  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);
  const auto settings = UserDefaults::open("quorrel-ui-shot", {});
  PreferenceSession::configureAtLaunch(false, settings);

  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.tier = VolumeTier::liveLocal;
  ViewerWindowController controller({.mainQueue = mainQueue,
                                     .clock = Clock::system(),
                                     .settings = settings,
                                     .notifications = NotificationCenter::defaultCenter(),
                                     .quickLook = nullptr,
                                     .frames = std::nullopt,
                                     .slotFactories = {}},
                                    {.rootPath = root,
                                     .volumeActor = VolumeActorAdapter::factory()(std::move(configuration)),
                                     .ownsActor = true,
                                     .isSnapshotTier = false,
                                     .startsActorOnShow = true,
                                     .operationAccessContext = nullptr,
                                     .storageCapacityRootPath = std::nullopt,
                                     .storageScanRootKind = ScanRootKind::directory});
  // Made before the scan, so that the watch covers it from the start.
  std::filesystem::path scratch;
  if (request.viewer.makeChanges > 0) {
    scratch = std::filesystem::path(root) / "quorrel-shot-changes";
    std::filesystem::create_directory(scratch, error);
    // A folder left from an earlier run is no error: create_directory then returns false and
    // leaves `error` clear.
    if (error) {
      return std::unexpected("cannot make the scratch folder " + scratch.string() + ": " + error.message());
    }
  }
  controller.showWindow();
  const auto& model = controller.model();
  // Not scanning is not enough by itself, since it does not say that there is a tree; the
  // snapshot's root must be there too.
  if (!runViewerShotLoopUntil([&] { return *model->scanState != ViewerScanState::scanning && model->snapshotRoot->has_value(); },
                              changesShotScanLimitMs)) {
    return std::unexpected("the scan of " + root + " did not complete in time");
  }
  std::optional<std::string> watchFailure;
  // Stops at the first change that is not reported, as the later steps of a turn build on the
  // earlier ones.
  for (int step = 0; step < request.viewer.makeChanges && !watchFailure; ++step) {
    // Each change waits for the log to show the one before: the watch gathers what happens within
    // a second into one batch, and a file made and removed inside one batch leaves no trace.
    const std::int64_t before = *model->changeLog().changeCount;
    makeShotChange(scratch, step);
    if (!runViewerShotLoopUntil([&] { return *model->changeLog().changeCount > before; }, changesShotWatchLimitMs)) {
      watchFailure = "the live watch did not report change " + std::to_string(step + 1) + " in time";
    }
  }
  controller.commands().perform(ViewerCommand::changes);
  QWidget* window = changeLogShotWindow();
  if (window != nullptr) {
    if (const auto size = request.configuration.viewerWindowSize) {
      window->resize(static_cast<int>(size->width), static_cast<int>(size->height));
    }
  }
  // The condition is never true, so this runs the event loop for the full 300 ms and lets the
  // window lay out and paint.
  runViewerShotLoopUntil([] { return false; }, 300);
  const QPixmap picture = window != nullptr ? window->grab() : QPixmap();
  // Done after the grab, so the removals cannot show in the picture. `scratch` is empty when no
  // changes were asked for.
  if (!scratch.empty()) {
    std::filesystem::remove_all(scratch, error);
  }
  bool shutDown = false;
  // Set before closeWindow, so that the call cannot be missed. A shutdown that takes longer than
  // 10 s does not fail the shot.
  controller.onWindowWillClose = [&shutDown] { shutDown = true; };
  controller.closeWindow();
  runViewerShotLoopUntil([&] { return shutDown; }, 10'000);
  // Held back until here so that a failed watch still gets its scratch folder removed and its
  // window closed.
  if (watchFailure) {
    return std::unexpected(*watchFailure);
  }
  if (picture.isNull()) {
    return std::unexpected("the change log window could not be drawn");
  }
  return picture.toImage();
}

}  // namespace quorrel
