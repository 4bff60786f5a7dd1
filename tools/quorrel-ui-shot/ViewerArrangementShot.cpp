/*
 * Opens two folders one after the other through an AppCoordinator and pictures the window that
 * holds the second. Each open waits first for the coordinator's answer and then for that viewer's
 * scan, running the event loop in place. From then on a folder is known by the root URL in the
 * answer, which finds its viewer and window again. A folder that does not open or scan in time
 * becomes the error text of the result, and a started coordinator is shut down in either case.
 */
#include "tools/quorrel-ui-shot/ViewerArrangementShot.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Quorrel/access/ProtectedLocationAccessPreflight.h"
#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/app/ui/ScanSourceWindowMakers.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/content/ui/ViewerWindowFactory.h"
#include "platform/dispatch/MainQueue.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"

namespace quorrel {
namespace {

constexpr int arrangementShotScanLimitMs = 300'000;

// Opens `root` as the app opens a folder it is handed and waits for its viewer's scan; the
// viewer's root URL, or why it did not open.
std::expected<std::string, std::string> openArrangedRoot(AppCoordinator& coordinator, const std::string& root) {
  std::optional<ScanTargetOpening> answer;
  coordinator.openScanTarget(root, AnalyticsEvent::ScanSource::menu,
                             [&answer](ScanTargetOpening opening) { answer = std::move(opening); });
  // The answer is looked into only after the wait has seen it filled. A refusal and 30 seconds of
  // silence end in the same message, which carries the coordinator's own error text when it has
  // one.
  if (!runViewerShotLoopUntil([&] { return answer.has_value(); }, 30'000) || !answer->opened()) {
    return std::unexpected(root + " did not open: " + coordinator.authorizationErrorMessage().value_or("no answer"));
  }
  const std::string rootURL = answer->volume->rootURL;
  // The viewer is looked up again on each poll. A root with no viewer yet counts as not scanned,
  // so the wait goes on, and any phase other than scanning ends it.
  const auto scanned = [&] {
    const auto viewer = coordinator.viewerWindows().viewers().find(rootURL);
    return viewer != coordinator.viewerWindows().viewers().end() &&
           viewer->second->scanState().phase != CoordinatedViewerScanState::Phase::scanning;
  };
  if (!runViewerShotLoopUntil(scanned, arrangementShotScanLimitMs)) {
    return std::unexpected("the scan of " + root + " did not complete in time");
  }
  return rootURL;
}

// A root's viewer window: its identity is the window itself.
QWidget& arrangedWindow(const AppCoordinator& coordinator, const std::string& rootURL) {
  // The root must already have a viewer, as it does after openArrangedRoot succeeds. The cast is
  // unchecked and holds only while the identity is a widget.
  return *const_cast<QWidget*>(static_cast<const QWidget*>(coordinator.viewerWindows().viewers().at(rootURL)->windowIdentity()));
}

void printViewerWindowTitles() {
  std::vector<std::string> titles;
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->objectName() == QStringLiteral("viewer.window")) {
      titles.push_back(window->windowTitle().toStdString());
    }
  }
  // Qt promises no order for its top-level widgets, so sorting keeps the printed list the same
  // from run to run.
  std::ranges::sort(titles);
  for (const std::string& title : titles) {
    std::printf("%s\n", title.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

std::expected<QImage, std::string> renderViewerArrangementShot(const ShotRequest& request,
                                                               const std::string& firstRoot) {
  // The second root is dereferenced without a test, so a caller must have checked it, as
  // renderViewerShot does. With the error_code overload a path that cannot be resolved sets the
  // error and does not throw.
  std::error_code error;
  const std::string secondRoot = std::filesystem::canonical(*request.viewer.thenOpen, error).string();
  if (error) {
    return std::unexpected("--then-open is not a folder: " + *request.viewer.thenOpen);
  }
  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);
  // A shot never writes the user's settings.
  const auto settings = UserDefaults::open("quorrel-ui-shot", {});
  SettingsStore::setSeparateWindowPerVolume(request.viewer.separateWindows, *settings);
  // The rail's makers need the coordinator, and the coordinator needs services built from those
  // makers. This pointer starts empty and the lambda reads it through a reference at call time, so
  // it returns null until the assignment after AppCoordinator::make.
  std::shared_ptr<AppCoordinator> railCoordinator;
  const ScanSourceWindowMakers sourceWindows{.mainQueue = mainQueue,
                                             .settings = settings,
                                             .notifications = NotificationCenter::defaultCenter(),
                                             .coordinator = [&railCoordinator] { return railCoordinator; },
                                             .remembersFrames = false};
  ViewerSlotFactories slotFactories;
  slotFactories.volumeRail = sourceWindows.volumeRailSlot();
  const ViewerWindowController::Services windowServices{.mainQueue = mainQueue,
                                                        .clock = Clock::system(),
                                                        .settings = settings,
                                                        .notifications = NotificationCenter::defaultCenter(),
                                                        .quickLook = nullptr,
                                                        .frames = std::nullopt,
                                                        .slotFactories = std::move(slotFactories)};
  AppCoordinatorServices services;
  services.mainQueue = &mainQueue;
  services.defaults = settings;
  services.makeVolumeActor = VolumeActorAdapter::factory();
  services.scanAccessPreflight = ProtectedLocationAccessPreflight::make()->scanAccessPreflight();
  // Read-Only Mode: the liveness probe writes nothing into the trees it shows.
  services.isReadOnlyModeEnabled = [] { return true; };
  services.pathResolver = std::make_shared<CoordinatorFilesystemPathResolver>();
  // The window services are captured by reference, so they must stay alive as long as the
  // coordinator can still make windows.
  services.makeViewerWindow = [&windowServices](ViewerWindowRequest viewer) {
    return makeViewerWindow(windowServices, std::move(viewer));
  };
  services.keyWindow = &applicationKeyWindow;
  const auto coordinator = AppCoordinator::make(std::move(services));
  railCoordinator = coordinator;
  coordinator->start();

  std::expected<QImage, std::string> picture = std::unexpected("nothing was drawn");
  const std::expected<std::string, std::string> first = openArrangedRoot(*coordinator, firstRoot);
  if (!first) {
    picture = std::unexpected(first.error());
  } else {
    // The size is given to the first window before the second root opens. Qt does not resize a
    // widget below its minimum, so that is lowered first: with a minimum width of 900 and 600
    // asked, it becomes 600.
    if (const auto size = request.configuration.viewerWindowSize) {
      QWidget& window = arrangedWindow(*coordinator, *first);
      window.setMinimumSize(std::min(window.minimumWidth(), static_cast<int>(size->width)),
                            std::min(window.minimumHeight(), static_cast<int>(size->height)));
      window.resize(static_cast<int>(size->width), static_cast<int>(size->height));
    }
    const std::expected<std::string, std::string> second = openArrangedRoot(*coordinator, secondRoot);
    if (!second) {
      picture = std::unexpected(second.error());
    } else {
      // Let the window settle: the first-layout clamp, the refresh and the last paint.
      runViewerShotLoopUntil([] { return false; }, 300);
      picture = arrangedWindow(*coordinator, *second).grab().toImage();
      if (request.viewer.listWindows) {
        printViewerWindowTitles();
      }
    }
  }
  // The picture is already a copy of the pixels, so the windows may go now. The wait is limited to
  // 10 seconds, and processEvents leaves deferred deletions in the queue, so they are sent
  // explicitly while the settings and services above still exist.
  bool shutDown = false;
  coordinator->shutDown([&shutDown] { shutDown = true; });
  runViewerShotLoopUntil([&] { return shutDown; }, 10'000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return picture;
}

}  // namespace quorrel
