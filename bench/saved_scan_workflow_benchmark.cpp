// Saves a generated scan of 400,000 items (near the most of this tree the default 64 MiB holds)
// through the app's saved-scan runner and opens it again through the coordinator into a read-only
// window made as the app makes it (its slots and menu bar, the fonts read at launch), offscreen,
// and prints one JSON line of figures:
//   saved_scan_workflow_benchmark [--nodes N] [--folder DIR]
// longest_main_task_ms: the longest task the main queue ran while saving and opening (goal 8 ms);
// window_open_ms: from the import's answer on the main queue to its window shown (goal 100 ms);
// save_s and open_s: each operation from its request to its answer.

#include <QApplication>
#include <QEvent>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "Quorrel/app/ui/MainMenuBar.h"
#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "bench/GeneratedSavedScanTree.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/savedscans/SavedScanFileOperation.h"
#include "Quorrel/savedscans/SavedScanFileWorkflow.h"
#include "Quorrel/viewer/content/ui/FileKindStatsPanelView.h"
#include "Quorrel/viewer/content/ui/SavedScanWindowController.h"
#include "Quorrel/viewer/content/ui/ViewerColumnBrowserSlot.h"
#include "Quorrel/viewer/content/ui/ViewerCompletenessChip.h"
#include "Quorrel/viewer/content/ui/ViewerFileBrowserSlot.h"
#include "Quorrel/widgets/ui/FontDatabaseLoad.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using SteadyClock = std::chrono::steady_clock;

double millisecondsOf(SteadyClock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Notes when the window it watches is first shown.
class FirstShowWatch final : public QObject {
 public:
  // Keeps a reference to the caller's time point, so that variable has to outlive the watch and
  // start out as the clock's zero value, which stands for "not shown yet".
  explicit FirstShowWatch(SteadyClock::time_point& shown) : shown_(shown) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Later shows leave the value alone: once a time is stored it no longer equals the zero time
    // point, so hiding and showing the window again cannot move the measurement.
    if (event->type() == QEvent::Show && shown_ == SteadyClock::time_point{}) {
      shown_ = SteadyClock::now();
    }
    // The base class answers false, so the event goes on to the window and watching does not
    // change how it is shown.
    return QObject::eventFilter(watched, event);
  }

 private:
  SteadyClock::time_point& shown_;
};

// Runs the event loop until `done` or 10 minutes.
bool runWorkflowLoopUntil(const std::function<bool()>& done) {
  const auto deadline = SteadyClock::now() + std::chrono::minutes(10);
  while (!done()) {
    // The deadline is looked at between passes, so one long task can overrun it; `done` is tested
    // first, so an answer that arrives in the last pass still counts as success.
    if (SteadyClock::now() > deadline) {
      return false;
    }
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

int runWorkflowBenchmark(int argc, char** argv) {
  std::size_t nodes = 400'000;
  std::string folder = std::filesystem::temp_directory_path().string();
  // Arguments are read in pairs of flag and value. With "--nodes 1000 --folder", argc is 4: index
  // 1 takes 1000, and index 3 ends the loop because 3 + 1 is not below 4, so the folder keeps its
  // default.
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string flag = argv[index];
    if (flag == "--nodes") {
      nodes = std::stoul(argv[index + 1]);
    } else if (flag == "--folder") {
      folder = argv[index + 1];
    }
  }
  // The process id keeps the files of runs sharing a folder apart.
  const std::string file = folder + "/saved-scan-workflow-" + std::to_string(getpid()) + ".quorrelscan";
  // Has to come before the QApplication, which picks its platform plugin while it is constructed.
  // The last argument, 0, keeps a value already in the environment, so a caller can choose another
  // platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  loadFontDatabaseInBackground();  // as the app's launch does
  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);
  SteadyClock::duration longestTask{};
  // Keeps a running maximum in a local that is set back to zero before the save and again before
  // the open, so each phase gets its own figure and the setup before them counts in neither.
  mainQueue.setTaskDurationObserver([&](SteadyClock::duration task) { longestTask = std::max(longestTask, task); });
  const auto settings = UserDefaults::open("saved-scan-workflow-benchmark", {});
  PreferenceSession::configureAtLaunch(false, settings);
  const auto files = SavedScanFileOperation::make(mainQueue, nullptr);

  // The tree is generated before the save clock starts, so building it is not part of save_s.
  SavedScanExportSnapshot snapshot{.capturedAt = currentTimestamp(),
                                   .sourceRoot = {ScanRootKind::directory, "generated-root"},
                                   .root = bench::generatedTree(static_cast<std::int64_t>(nodes)),
                                   .coverage = ScanCoverageSnapshot({}),
                                   .storageAccounting = std::nullopt};
  auto shared = std::make_shared<const SavedScanExportSnapshot>(std::move(snapshot));
  std::optional<SavedScanFileResult<void>> saved;
  const auto saveStart = SteadyClock::now();
  longestTask = {};
  files->perform<void>(
      SavedScanFileOperationKind::save, file, false, SavedScanFileAccess::securityScoped(),
      [shared](const std::string& path) {
        return writeSavedScanDocument(*shared, path, SavedScanImportPolicy::defaultPolicy());
      },
      [&saved](SavedScanFileResult<void> result) { saved = std::move(result); });
  // Two failures end here: no answer within the time limit leaves the outer optional empty, while
  // an answer that carries an error tests false inside it. The message below tells them apart in
  // the same way.
  if (!runWorkflowLoopUntil([&] { return saved.has_value(); }) || !*saved) {
    std::fprintf(stderr, "the save failed: %s\n",
                 saved ? savedScanErrorMessage(saved->error(), SavedScanFileOperationKind::save).c_str() : "no answer");
    return 1;
  }
  const double saveSeconds = std::chrono::duration<double>(SteadyClock::now() - saveStart).count();
  const double longestSaveTaskMs = millisecondsOf(longestTask);
  // Gives up this function's hold on the generated tree before the open, so that this reference
  // does not keep it in memory beside the imported one.
  shared.reset();

  // The window as the app makes it: its file list, column browser, file kinds and menu bar.
  NotificationCenter& notifications = NotificationCenter::defaultCenter();
  const SavedScanWindowController::Services windowServices{
      .mainQueue = mainQueue,
      .clock = Clock::system(),
      .settings = settings,
      .notifications = notifications,
      .slotFactories = withViewerFileKindPanel(
          withViewerFileBrowser(
              withViewerCompletenessChip(withViewerColumnBrowser({}, mainQueue, nullptr, DistributionMode::direct)),
              {.mainQueue = mainQueue,
               .clock = Clock::system(),
               .settings = settings,
               .notifications = notifications,
               .quickLook = nullptr,
               .distribution = DistributionMode::direct}),
          {Clock::system(), mainQueue, notifications, settings}),
      .makeMenuBar =
          [](SavedScanWindowController& controller) -> QWidget* {
        return makeMainMenuBar(*controller.window(),
                               {.viewerAction = [&controller](ViewerCommand command) { return controller.action(command); },
                                .refreshViewerActions = [&controller] { controller.refreshCommandStates(); }});
      }};
  std::shared_ptr<SavedScanWindowController> window;
  SteadyClock::time_point importAnswered{};
  SteadyClock::time_point shown{};
  FirstShowWatch showWatch(shown);
  AppCoordinatorServices services;
  services.mainQueue = &mainQueue;
  services.defaults = settings;
  services.savedScanFiles = files;
  services.makeSavedScanWindow = [&](PreparedSavedScanImport prepared) {
    // Taken before the controller is constructed, so that building the window counts in
    // window_open_ms.
    importAnswered = SteadyClock::now();
    window = std::make_shared<SavedScanWindowController>(windowServices, std::move(prepared));
    // Installed before the window is handed back to the coordinator; a show that came earlier
    // would go unnoticed and the wait below would run to its limit.
    window->window()->installEventFilter(&showWatch);
    return window;
  };
  const auto coordinator = AppCoordinator::make(std::move(services));
  std::optional<bool> opened;
  longestTask = {};
  const auto openStart = SteadyClock::now();
  coordinator->openSavedScan(file, SavedScanImportPolicy::defaultPolicy(), [&](bool answer) { opened = answer; });
  // A successful answer is not enough: the first show must have been seen too, in whichever order
  // the two come. A refusal ends the wait at once, since no window will follow. The open time
  // therefore runs until both are in.
  const bool openedInTime = runWorkflowLoopUntil([&] { return opened.has_value() && (!*opened || shown != SteadyClock::time_point{}); });
  const double openSeconds = std::chrono::duration<double>(SteadyClock::now() - openStart).count();
  // The window's first layout and picture come on later turns, off the main queue.
  runWorkflowLoopUntil([&] { return !window || !window->model()->cliControl().isVisualizationPipelineActive(*window->model()->navigation().activeVisualization); });
  // Read after the wait for the visualization, so main-queue tasks run during that wait count
  // here, though the open time was already taken.
  const double longestOpenTaskMs = millisecondsOf(longestTask);
  // Removed before the outcome is checked, so a failed open leaves no file behind either.
  std::filesystem::remove(file);
  // The answer is read only if the wait succeeded, which guarantees that it holds a value.
  if (!openedInTime || !*opened) {
    std::fprintf(stderr, "the open failed: %s\n", coordinator->authorizationErrorMessage().value_or("no answer").c_str());
    return 1;
  }
  // Both times are set by now. An import answered at 2,000 ms and a window shown at 2,060 ms give
  // 60, within the goal of 100.
  const double windowOpenMs = millisecondsOf(shown - importAnswered);
  window->closeWindow();
  bool shutDown = false;
  coordinator->shutDown([&shutDown] { shutDown = true; });
  // Shutdown reports through a callback, so the loop keeps running until it arrives; the window is
  // released after that.
  runWorkflowLoopUntil([&] { return shutDown; });
  window.reset();
  // The worse phase decides: 5 ms while saving and 9 ms while opening give 9, and the goal of 8 is
  // reported as not met.
  const double longestMs = std::max(longestSaveTaskMs, longestOpenTaskMs);
  const nlohmann::json summary{
      {"benchmark", "saved_scan_workflow"},
      {"nodes", nodes},
      {"save_s", saveSeconds},
      {"open_s", openSeconds},
      {"longest_main_task_ms", longestMs},
      {"longest_main_task_goal_ms", 8},
      {"longest_main_task_met", longestMs <= 8},
      {"window_open_ms", windowOpenMs},
      {"window_open_goal_ms", 100},
      {"window_open_met", windowOpenMs <= 100},
  };
  std::printf("%s\n", summary.dump().c_str());
  // A missed goal shows in the JSON line and not in the exit status; 1 is returned when the save
  // or the open fails.
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::runWorkflowBenchmark(argc, argv); }
