// How a viewer window keeps up with a real volume actor scanning one tree:
//   viewer_window_benchmark ROOT
// The actor first scans ROOT alone, to learn what its completed tree holds in memory (the growth
// of resident memory while it holds the tree) and to warm the caches. Then a viewer window
// (offscreen, 1360 x 840 points) opens on a new actor for ROOT and follows its scan until the
// model shows the completed tree and three seconds more have passed. Reported: the longest task
// the main queue ran (goal: at most 8 ms), the time from the model adopting a tree to the
// visualisation's next paint, at the median and the worst (goal: at most 50 ms), and resident
// memory after completion beyond the tree's own (goal: at most 150 MB). Prints one JSON line.

#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "bench/ProcessMemory.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/FilePath.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
using SteadyTime = std::chrono::steady_clock::time_point;

// Measures one tree twice in a single process, first under a bare actor and then behind a window,
// so that the tree's own memory can be subtracted from the window's. Both passes use the same
// configuration, and the first must free its tree before the second starts. During the window
// pass, callbacks on the queue, the model and the visualisation write into locals of the run
// function while it pumps Qt events. The figures are copied out before the window closes, then
// printed.
VolumeActorConfiguration windowBenchmarkConfiguration(const std::string& root) {
  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.tier = VolumeTier::snapshot;
  return configuration;
}

std::int64_t residentBytes() { return bench::statusBytes("VmRSS"); }

// Resident memory the actor's completed tree of ROOT holds.
std::int64_t treeResidentBytes(const std::string& root) {
  const std::int64_t before = residentBytes();
  auto actor = VolumeActor::make(windowBenchmarkConfiguration(root));
  actor->start().get();
  while (actor->scanStatus().get().initialScanState != VolumeScanState::complete) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Read while the actor is still alive, since shutting it down and dropping it may free the tree
  // being measured.
  const std::int64_t holding = residentBytes();
  actor->shutdown().get();
  actor.reset();
  // Hands freed heap pages back to the kernel. Left resident, they would be reused by the second
  // scan and blur the window's figure.
  malloc_trim(0);
  // Resident size can also shrink between the two readings, so a negative growth counts as zero.
  return std::max<std::int64_t>(holding - before, 0);
}

// The condition is tested before each pass, so one that already holds processes no events. The
// limit is tested only between passes, and a slow handler can overrun it. Nothing tells the caller
// which of the two ended the loop.
void runWindowLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < limit.count()) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
}

// Picks the nearest rank without interpolating, so the result is a measured value. For four values
// and 0.5, 0.5 * 3 + 0.5 = 2 selects the third smallest. Sorting works on a copy, and the empty
// case returns before size() - 1 could wrap.
double percentileOf(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

int run(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: viewer_window_benchmark ROOT\n";
    return 2;
  }
  // Must precede the QApplication, which picks its platform plugin when constructed. The final 1
  // overrides a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const std::string root = standardizePath(absolutePath(argv[1]));
  // Taken once Qt is up, so that its startup memory is not charged to the window.
  const std::int64_t baseline = residentBytes();
  const std::int64_t treeBytes = treeResidentBytes(root);

  MainQueue& queue = MainQueue::shared();
  bindMainQueueToEventLoop(queue);
  double longestTaskMs = 0;
  queue.setTaskDurationObserver([&](std::chrono::steady_clock::duration duration) {
    longestTaskMs = std::max(longestTaskMs, Milliseconds(duration).count());
  });
  NotificationCenter notifications;
  const auto actor = VolumeActorAdapter::factory()(windowBenchmarkConfiguration(root));
  auto controller = std::make_unique<ViewerWindowController>(
      ViewerWindowController::Services{.mainQueue = queue,
                                       .clock = Clock::system(),
                                       .settings = UserDefaults::open("viewer-window-benchmark", {}),
                                       .notifications = notifications,
                                       .quickLook = nullptr,
                                       .frames = std::nullopt,
                                       .slotFactories = {}},
      ViewerWindowController::Arguments{.rootPath = root,
                                        .volumeActor = actor,
                                        .ownsActor = true,
                                        .isSnapshotTier = true,
                                        .startsActorOnShow = true,
                                        .operationAccessContext = nullptr,
                                        .storageCapacityRootPath = std::nullopt,
                                        .storageScanRootKind = ScanRootKind::directory});
  const auto& model = controller->model();
  // Holds a time only while an adopted tree awaits its paint.
  std::optional<SteadyTime> adoptedAt;
  std::vector<double> adoptToPaintMs;
  // Version 0 does not count as a tree. If a second tree arrives before the paint, the earlier
  // time stands: adoptions at 100 and 120 ms with a paint at 130 ms give one sample of 30 ms.
  ObservationToken adopted = model->snapshotIndexVersion.subscribe([&](const std::uint64_t& version) {
    if (version != 0 && !adoptedAt) {
      adoptedAt = std::chrono::steady_clock::now();
    }
  });
  const SteadyTime start = std::chrono::steady_clock::now();
  controller->showWindow();
  controller->content()->visualization()->setPaintObserver([&] {
    if (adoptedAt) {
      adoptToPaintMs.push_back(Milliseconds(std::chrono::steady_clock::now() - *adoptedAt).count());
      adoptedAt.reset();
    }
  });
  runWindowLoopUntil(
      [&] {
        // A complete state alone is not enough, because the model could still show an earlier
        // version than the actor's last published one.
        return *model->scanState == ViewerScanState::complete && *model->snapshotIndexVersion != 0 &&
               *model->snapshotIndexVersion == actor->publishedVersion();
      },
      std::chrono::hours(1));
  const double scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The condition never holds, so this runs the full three seconds and late tasks and paints still
  // count.
  runWindowLoopUntil([] { return false; }, std::chrono::seconds(3));
  const std::int64_t afterCompletion = residentBytes();
  // Copied because the observer stays installed and would also record tasks run while the window
  // closes.
  const double longestTaskThroughScanMs = longestTaskMs;
  // Read again because the wait may have ended at its one-hour limit.
  const bool complete = *model->scanState == ViewerScanState::complete;
  const std::int64_t filesShown = *model->snapshotFileCount;
  const std::uint64_t retainedEstimateBytes = model->retainedVisualizationDiagnostics.estimatedRetainedBytes;
  const std::size_t renderCacheEntries = model->treemapRenderCache().entries().size();
  nlohmann::json retainedComponentsMb = nlohmann::json::object();
  for (const ViewerRetainedComponent& component : model->retainedVisualizationDiagnostics.components) {
    retainedComponentsMb[std::string(viewerRetainedComponentWireName(component.kind))] =
        static_cast<double>(component.estimatedRetainedBytes) / (1024.0 * 1024.0);
  }

  bool shutDown = false;
  // Set before closing so the notification cannot be missed; the loop below keeps events flowing
  // until it arrives, for a minute at most.
  controller->onWindowWillClose = [&] { shutDown = true; };
  controller->closeWindow();
  runWindowLoopUntil([&] { return shutDown; }, std::chrono::minutes(1));

  // With 900 MB at the end, a 100 MB baseline and a 600 MB tree, the window accounts for 200 MB.
  // Unlike the tree's size, this may be negative.
  const double rssOverTreeMb = static_cast<double>(afterCompletion - baseline - treeBytes) / (1024.0 * 1024.0);
  // The maximum of an empty range is undefined, hence the 0. Read it together with
  // adoptions_painted, which tells whether anything was measured.
  const double adoptToPaintWorst = adoptToPaintMs.empty() ? 0 : std::ranges::max(adoptToPaintMs);
  nlohmann::json line{
      {"scan_seconds", scanSeconds},
      {"files_shown", filesShown},
      {"scan_state", complete ? "complete" : "incomplete"},
      {"tree_resident_mb", static_cast<double>(treeBytes) / (1024.0 * 1024.0)},
      {"longest_main_task_ms", longestTaskThroughScanMs},
      {"goal_longest_main_task_ms", 8},
      {"adopt_to_paint_ms", adoptToPaintWorst},
      {"adopt_to_paint_ms_p50", percentileOf(adoptToPaintMs, 0.5)},
      {"adoptions_painted", static_cast<std::int64_t>(adoptToPaintMs.size())},
      {"goal_adopt_to_paint_ms", 50},
      {"rss_over_tree_mb", rssOverTreeMb},
      {"goal_rss_over_tree_mb", 150},
      {"retained_estimate_mb", static_cast<double>(retainedEstimateBytes) / (1024.0 * 1024.0)},
      {"render_cache_entries", renderCacheEntries},
      {"retained_components_mb", retainedComponentsMb},
      {"goal_met", longestTaskThroughScanMs <= 8 && adoptToPaintWorst <= 50 && rssOverTreeMb <= 150},
  };
  writeFileName(line, "root", root);
  std::cout << jsonText(line) << std::endl;
  // The exit code reflects only whether the scan completed; a missed goal shows in goal_met alone.
  return complete ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
