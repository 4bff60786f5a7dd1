// What the heat map and the Largest Files list cost on a large tree:
//   aggregation_views_benchmark TREE
// TREE is scanned into an index once (not timed). Timed, each the median of 5 runs as the viewer
// model's background jobs run them (off the main queue): the heat map of the root, 12 rows and 8
// columns (goal: at most 300 ms), and the top 500 files with their rows (goal: at most 150 ms).
// Then one paint of the heat map and of the 500-row list (bar design) as the viewer window
// shows them at 1280 x 700 points, offscreen (median of 30; goal: at most 8 ms each). Also the
// longest main-queue task of publishing both through a viewer model. Prints one JSON line.

#include <sys/stat.h>
#include <time.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/HeatmapModel.h"
#include "Quorrel/viewer/model/LeaderboardRowModel.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/visualizations/ui/HeatmapWidget.h"
#include "Quorrel/viewer/visualizations/ui/LeaderboardView.h"
#include "bench/ScannedTree.h"
#include "core/analysis/listing/Query.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

double threadCPUMs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Timing {
  double wallMs;
  double cpuMs;  // this thread's processor time: what the work costs on a machine others share
};

// Medians of wall and processor time over `runs`.
Timing medianMs(int runs, const std::function<void()>& work) {
  std::vector<double> walls;
  std::vector<double> cpus;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCPUMs();
    work();
    cpus.push_back(threadCPUMs() - cpuStart);
    walls.push_back(Milliseconds(std::chrono::steady_clock::now() - start).count());
  }
  std::ranges::sort(walls);
  std::ranges::sort(cpus);
  return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// The longest task while draining `queue`.
double drainLongestMs(MainQueue& queue) {
  double longest = 0;
  const auto start = std::chrono::steady_clock::now();
  queue.drain();
  longest = std::max(longest, Milliseconds(std::chrono::steady_clock::now() - start).count());
  return longest;
}

int run(const std::string& root) {
  struct stat rootStat {};
  if (::stat(root.c_str(), &rootStat) != 0) {
    std::cerr << "aggregation_views_benchmark: cannot read " << root << "\n";
    return 2;
  }
  const IndexNode tree = bench::scannedTree(root, rootStat);

  std::size_t heatmapRows = 0;
  const Timing heatmap = medianMs(5, [&] {
    heatmapRows = HeatmapModel::build(tree, root, ViewerViewModel::heatmapMaxRows, ViewerViewModel::heatmapMaxColumns)
                      .rows.size();
  });
  std::size_t leaderboardRows = 0;
  const Timing leaderboard = medianMs(5, [&] {
    leaderboardRows = LeaderboardRowModel::rows(Query::filesWithPaths(tree, root, 500), root,
                                                ViewerViewModel::leaderboardBreadcrumbDepth)
                          .size();
  });

  // A viewer model holding the tree, its jobs run on a queue drained here: the main queue's share
  // of publishing is what it does after the job.
  MainQueue queue;
  MainQueue background;
  ManualClock clock;
  NotificationCenter notifications;
  const auto settings = UserDefaults::open("aggregation-views-benchmark", {});
  SettingsStore::setLeaderboardCount(500, *settings);
  SettingsStore::setLeaderboardRowDesign(LeaderboardRowDesign::bars, *settings);
  ViewerViewModel::Arguments arguments;
  arguments.rootPath = root;
  arguments.investigationFilterStore = std::make_shared<InvestigationFilterStore>();
  const auto model = ViewerViewModel::make(
      {.mainQueue = queue, .clock = clock, .settings = settings, .notifications = notifications,
       .backgroundWork = &background},
      std::move(arguments));
  model->adoptSnapshot(tree, 1);
  model->requestHeatmap(root);
  model->requestLeaderboard(root, 500);
  background.drain();
  const double publishMs = drainLongestMs(queue);

  const AggregateViewEnvironment environment{clock, queue, notifications, settings};
  QWidget window;
  window.resize(1280, 700);
  auto* heatmapView = new HeatmapWidget(model, environment, &window);
  heatmapView->resize(1280, 700);
  auto* list = new LeaderboardView(model, environment, &window);
  list->resize(1280, 700);
  window.show();
  heatmapView->refresh();
  list->refresh();
  QImage image(2560, 1400, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  heatmapView->render(&image);  // fonts and glyph caches warm
  list->render(&image);
  const Timing heatmapPaint = medianMs(30, [&] { heatmapView->render(&image); });
  const Timing listPaint = medianMs(30, [&] { list->render(&image); });
  model->stop();
  background.drain();
  queue.drain();

  double load[1] = {0};
  ::getloadavg(load, 1);
  const nlohmann::json result{
      {"benchmark", "aggregation_views"},
      {"load_average", load[0]},
      {"files", tree.fileCount()},
      {"heatmap_rows", heatmapRows},
      {"heatmap_build_ms", heatmap.wallMs},
      {"heatmap_build_cpu_ms", heatmap.cpuMs},
      {"heatmap_build_goal_ms", 300},
      {"leaderboard_rows", leaderboardRows},
      {"leaderboard_ms", leaderboard.wallMs},
      {"leaderboard_cpu_ms", leaderboard.cpuMs},
      {"leaderboard_goal_ms", 150},
      {"publish_main_queue_ms", publishMs},
      {"heatmap_paint_ms", heatmapPaint.wallMs},
      {"list_paint_ms", listPaint.wallMs},
      {"paint_ms", std::max(heatmapPaint.wallMs, listPaint.wallMs)},
      {"paint_goal_ms", 8},
  };
  std::cout << result.dump() << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: aggregation_views_benchmark TREE\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return quorrel::run(argv[1]);
}
