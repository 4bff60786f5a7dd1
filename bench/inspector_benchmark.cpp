// How quickly the item inspector answers on a scanned tree:
//   inspector_benchmark ROOT
// A viewer window (offscreen) scans ROOT with a real volume actor until its tree is complete and
// drawn; a file deep in the tree is selected and the inspector opens on it. Reported: the time from
// asking for the inspector to its first painted ready state (goal: at most 100 ms), and the main
// queue's time for one synchronisation after a selection change, at the median and the worst of
// 200 changes between two files (goal: at most 1 ms). Prints one JSON line.

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/viewer/browsers/ui/ItemInspectorWindowController.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/FilePath.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

void runInspectorBenchLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < limit.count()) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
}

// The first two files met going down the largest folders, as full paths.
std::vector<std::string> inspectorBenchFiles(IndexNodeView node, const std::string& path) {
  std::vector<std::string> files;
  for (const IndexNodeView child : node.children()) {
    if (child.kind() == NodeKind::file && files.size() < 2) {
      files.push_back(appendPathComponent(path, child.name()));
    }
  }
  if (files.size() >= 2) {
    return files;
  }
  for (const IndexNodeView child : node.children()) {
    if (child.kind() == NodeKind::directory) {
      auto deeper = inspectorBenchFiles(child, appendPathComponent(path, child.name()));
      if (deeper.size() >= 2) {
        return deeper;
      }
    }
  }
  return files;
}

double inspectorBenchPercentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

int run(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: inspector_benchmark ROOT\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const std::string root = standardizePath(absolutePath(argv[1]));
  MainQueue& queue = MainQueue::shared();
  bindMainQueueToEventLoop(queue);
  NotificationCenter notifications;
  VolumeActorConfiguration configuration;
  configuration.rootPath = root;
  configuration.tier = VolumeTier::snapshot;
  const auto actor = VolumeActorAdapter::factory()(std::move(configuration));
  auto viewer = std::make_unique<ViewerWindowController>(
      ViewerWindowController::Services{.mainQueue = queue,
                                       .clock = Clock::system(),
                                       .settings = UserDefaults::open("inspector-benchmark", {}),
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
  const auto& model = viewer->model();
  viewer->showWindow();
  runInspectorBenchLoopUntil(
      [&] {
        return *model->scanState == ViewerScanState::complete && *model->snapshotIndexVersion != 0 &&
               *model->snapshotIndexVersion == actor->publishedVersion();
      },
      std::chrono::hours(1));
  // The inspector opens on a settled viewer: its visualisation drawn, its queue quiet.
  runInspectorBenchLoopUntil([&] { return !model->cliControl().isVisualizationPipelineActive(*model->navigation().activeVisualization); },
                             std::chrono::minutes(5));
  runInspectorBenchLoopUntil([] { return false; }, std::chrono::seconds(1));
  const std::vector<std::string> files =
      model->snapshotRoot->has_value() ? inspectorBenchFiles(**model->snapshotRoot, root) : std::vector<std::string>{};
  if (files.size() < 2) {
    std::cerr << "inspector_benchmark: ROOT needs two files in one folder\n";
    return 1;
  }
  model->navigation().selectNode(files[0], ViewerViewModel::SelectionHistoryPolicy::committed);

  const std::unique_ptr<ViewerAuxiliaryWindow> made =
      ItemInspectorWindowController::factory(queue, notifications, nullptr, true)(*model, {});
  auto& inspector = static_cast<ItemInspectorWindowController&>(*made);
  const auto opening = std::chrono::steady_clock::now();
  inspector.present(std::nullopt);
  runInspectorBenchLoopUntil(
      [&] { return std::holds_alternative<ItemInspectorLoader::Ready>(*inspector.loader().state); },
      std::chrono::seconds(10));
  const double readyMs = Milliseconds(std::chrono::steady_clock::now() - opening).count();
  inspector.window()->repaint();
  const double openMs = Milliseconds(std::chrono::steady_clock::now() - opening).count();
  const bool ready = std::holds_alternative<ItemInspectorLoader::Ready>(*inspector.loader().state);

  // After each change of selection, one synchronisation that starts a load, as the change's own
  // does; timed alone, without the work the viewer's other views do for the change.
  std::vector<double> syncMs;
  for (int change = 0; change < 200; ++change) {
    model->navigation().setSelectedNodePath(files[static_cast<std::size_t>(change + 1) % 2]);
    const auto before = std::chrono::steady_clock::now();
    inspector.synchronize(true);
    syncMs.push_back(Milliseconds(std::chrono::steady_clock::now() - before).count());
    runInspectorBenchLoopUntil(
        [&] { return std::holds_alternative<ItemInspectorLoader::Ready>(*inspector.loader().state); },
        std::chrono::seconds(10));
  }
  inspector.close();

  bool shutDown = false;
  viewer->onWindowWillClose = [&] { shutDown = true; };
  viewer->closeWindow();
  runInspectorBenchLoopUntil([&] { return shutDown; }, std::chrono::minutes(1));

  const double syncWorst = std::ranges::max(syncMs);
  const double syncMedian = inspectorBenchPercentile(syncMs, 0.5);
  nlohmann::json line{
      {"files_shown", (*model->snapshotRoot)->fileCount()},
      {"ready", ready},
      {"open_ms", openMs},
      {"open_to_ready_ms", readyMs},
      {"goal_open_ms", 100},
      {"sync_ms", syncMedian},
      {"sync_ms_worst", syncWorst},
      {"goal_sync_ms", 1},
      {"goal_met", ready && openMs <= 100 && syncMedian <= 1},
  };
  writeFileName(line, "root", root);
  std::cout << jsonText(line) << std::endl;
  return ready ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
