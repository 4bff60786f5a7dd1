// How fast a viewer's layout requests publish their pictures, from the request on the main queue
// to the render published there:
//   viewer_requests_benchmark ROOT [--rounds N]
// ROOT is scanned once into a tree, which a viewer model adopts; the window is 1440 × 900 points
// at scale 2. Reported, each the median of N rounds (default 5) with a fresh key every round: a
// treemap of the root (goal: at most 450 ms), beside the engine's own layout and drawing of the
// same picture without the requests, and its layout alone on all cores and on one thread; a
// sunburst and an icicle (goal: at most 250 ms each); an
// exact cache hit (goal: at most 1 ms). Then a script of 20 zooms, 5 colour-mode changes and 5
// resizes, each waited for, over which the longest task the main queue ran is reported (goal:
// at most 8 ms). Prints one JSON line.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include <QGuiApplication>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "bench/ScannedTree.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SystemClock.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
constexpr double kWidth = 1440;
constexpr double kHeight = 900;
constexpr double kScale = 2;

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0 : values[values.size() / 2];
}

// The folders a user would zoom into: the largest below the root, then the largest in each.
std::vector<std::string> zoomTargets(const IndexNode& root, const std::string& rootPath, std::size_t count) {
  std::vector<std::pair<std::int64_t, std::string>> folders;
  for (const IndexNodeView child : root.children()) {
    if (child.kind() != NodeKind::directory) {
      continue;
    }
    const std::string path = rootPath + "/" + std::string(child.name());
    folders.emplace_back(child.size(), path);
    for (const IndexNodeView grandchild : child.children()) {
      if (grandchild.kind() == NodeKind::directory) {
        folders.emplace_back(grandchild.size(), path + "/" + std::string(grandchild.name()));
      }
    }
  }
  std::ranges::sort(folders, std::greater<>());
  std::vector<std::string> paths;
  for (std::size_t index = 0; index < std::min(count, folders.size()); ++index) {
    paths.push_back(folders[index].second);
  }
  return paths;
}

class RequestBench {
 public:
  RequestBench(const std::string& rootPath, IndexNode tree) {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = rootPath;
    model_ = ViewerViewModel::make({.mainQueue = queue_, .clock = Clock::system(), .settings = settings_,
                                    .notifications = notifications_},
                                   std::move(arguments));
    requests_ = &ViewerRenderRequests::attach(
        *model_,
        {.mainQueue = queue_, .workers = ComputeExecutor::shared(),
         .disposal = ComputeExecutor::shared(), .clock = Clock::system(), .settings = settings_,
         .currentDate = [] { return Timestamp(std::chrono::system_clock::now()); }},
        std::make_shared<const VisualizationRenderEngine>());
    model_->adoptSnapshot(std::move(tree), 1);
    queue_.setTaskDurationObserver([this](std::chrono::steady_clock::duration duration) {
      longestTask_ = std::max(longestTask_, Milliseconds(duration).count());
    });
  }

  ViewerViewModel& model() { return *model_; }
  ViewerRenderRequests& requests() { return *requests_; }
  double longestTaskMs() const { return longestTask_; }
  void resetLongestTask() { longestTask_ = 0; }

  // Posts `request` to the main queue and drains it until `published` holds: milliseconds.
  template <class Request, class Published>
  double timed(Request request, Published published) {
    const auto start = std::chrono::steady_clock::now();
    queue_.post(std::move(request));
    if (!queue_.drainUntil(published, std::chrono::minutes(5))) {
      std::cerr << "viewer_requests_benchmark: nothing was published within five minutes\n";
      std::exit(1);
    }
    return Milliseconds(std::chrono::steady_clock::now() - start).count();
  }

  double treemap(const VisualizationColoring& coloring, double width, double height) {
    return timed(
        [&] { requests_->requestTreemapLayout(coloring, TreemapRequestPriority::interactive, width, height, kScale); },
        [&] { return treemapShows(coloring, width); });
  }

  bool treemapShows(const VisualizationColoring& coloring, double width) const {
    const auto& render = *model_->treemapRender;
    return render && render->key.colorMode == coloring.colorMode &&
           render->key.semanticColorMode == coloring.semanticColorMode &&
           render->key.pixelWidth == static_cast<std::int64_t>(width * kScale) &&
           render->key.zoomedPath == *model_->navigation().treemapZoomedPath;
  }

 private:
  MainQueue queue_;
  NotificationCenter notifications_;
  std::shared_ptr<UserDefaults> settings_ = UserDefaults::open("viewer-requests-benchmark", {});
  std::shared_ptr<ViewerViewModel> model_;
  ViewerRenderRequests* requests_ = nullptr;
  double longestTask_ = 0;
};

VisualizationColoring colouring(ColorMode mode, SemanticColorMode semantic = SemanticColorMode::fileKind) {
  VisualizationColoring made;
  made.colorMode = mode;
  made.semanticColorMode = semantic;
  return made;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: viewer_requests_benchmark ROOT [--rounds N]\n";
    return 2;
  }
  const std::string root = argv[1];
  const int rounds = argc >= 4 && std::string_view(argv[2]) == "--rounds" ? std::max(1, std::atoi(argv[3])) : 5;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);

  const auto scanStart = std::chrono::steady_clock::now();
  struct stat rootStat {};
  if (lstat(root.c_str(), &rootStat) != 0) {
    std::cerr << "viewer_requests_benchmark: cannot read " << root << "\n";
    return 1;
  }
  IndexNode tree = bench::scannedTree(root, rootStat);
  const double scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - scanStart).count();
  const std::int64_t files = tree.fileCount();
  const std::vector<std::string> zooms = zoomTargets(tree, root, 10);
  RequestBench bench(root, tree);

  // The engine alone, the same picture without requests, pipelines or queues.
  std::vector<double> engineMs;
  std::vector<double> layoutMs;
  std::vector<double> cancellableLayoutMs;
  std::vector<double> treemapMs;
  std::vector<double> sunburstMs;
  std::vector<double> icicleMs;
  for (int round = 0; round < rounds; ++round) {
    const ColorMode mode = round % 2 == 0 ? ColorMode::dark : ColorMode::light;
    TreemapLayoutKey key;
    key.rootPath = root;
    key.zoomedPath = root;
    key.colorMode = mode;
    const auto engineStart = std::chrono::steady_clock::now();
    (void)TreemapRender::render(key, tree, root, {0, 0, kWidth, kHeight}, std::nullopt, kScale);
    engineMs.push_back(Milliseconds(std::chrono::steady_clock::now() - engineStart).count());
    const auto layoutStart = std::chrono::steady_clock::now();
    (void)TreemapLayoutEngine::layoutSnapshot(key, tree, root, {0, 0, kWidth, kHeight});
    layoutMs.push_back(Milliseconds(std::chrono::steady_clock::now() - layoutStart).count());
    const auto cancellableStart = std::chrono::steady_clock::now();
    (void)TreemapLayoutEngine::layoutSnapshotCancellable(key, tree, root, {0, 0, kWidth, kHeight},
                                                         [] { return false; });  // one thread, for scale
    cancellableLayoutMs.push_back(Milliseconds(std::chrono::steady_clock::now() - cancellableStart).count());

    bench.model().clearTreemapRenderCache();  // a full layout every round
    treemapMs.push_back(bench.treemap(colouring(mode), kWidth, kHeight));
    sunburstMs.push_back(bench.timed(
        [&] {
          bench.requests().requestSunburstLayout(colouring(mode), TreemapRequestPriority::interactive, kWidth,
                                                 kHeight, kScale);
        },
        [&] { return bench.model().sunburstRender->has_value() && (*bench.model().sunburstRender)->key.colorMode == mode; }));
    icicleMs.push_back(bench.timed(
        [&] { bench.requests().requestIcicleLayout(mode, ColorTheme::casino, kWidth, kHeight, kScale); },
        [&] { return bench.model().icicleRender->has_value() && (*bench.model().icicleRender)->key.colorMode == mode; }));
  }

  // With the other colouring laid out too, both are cached: each request below is an exact hit,
  // the first one of the colouring not shown.
  const auto alternating = [&](int round) { return (round + rounds) % 2 == 0 ? ColorMode::dark : ColorMode::light; };
  bench.treemap(colouring(alternating(0)), kWidth, kHeight);
  bench.treemap(colouring(alternating(1)), kWidth, kHeight);
  const std::int64_t layoutsBeforeHits = bench.model().requestBookkeeping.completedTreemapRecursiveLayoutCount;
  std::vector<double> hitMs;
  for (int round = 0; round < rounds * 4; ++round) {
    hitMs.push_back(bench.treemap(colouring(alternating(round)), kWidth, kHeight));
  }
  if (bench.model().requestBookkeeping.completedTreemapRecursiveLayoutCount != layoutsBeforeHits) {
    std::cerr << "viewer_requests_benchmark: a cache hit laid out again\n";
    return 1;
  }

  // The script: zooms (each folder twice, the second time from the cache), colour modes, sizes.
  bench.resetLongestTask();
  const auto scriptStart = std::chrono::steady_clock::now();
  for (int step = 0; step < 20 && !zooms.empty(); ++step) {
    bench.model().navigation().zoom(zooms[static_cast<std::size_t>(step) % zooms.size()]);
    bench.treemap(colouring(ColorMode::light), kWidth, kHeight);
  }
  bench.model().navigation().zoom(root);
  for (const SemanticColorMode semantic : {SemanticColorMode::topFolder, SemanticColorMode::hierarchyDepth,
                                           SemanticColorMode::modifiedAge, SemanticColorMode::fileKind,
                                           SemanticColorMode::topFolder}) {
    bench.treemap(colouring(ColorMode::light, semantic), kWidth, kHeight);
  }
  for (const double width : {1200.0, 1000.0, 1440.0, 800.0, 1600.0}) {
    bench.treemap(colouring(ColorMode::light), width, kHeight * width / kWidth);
  }
  const double scriptSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - scriptStart).count();

  nlohmann::json line{
      {"files", files},
      {"scan_seconds", scanSeconds},
      {"rounds", rounds},
      {"treemap_engine_ms", median(engineMs)},
      {"treemap_layout_ms", median(layoutMs)},
      {"treemap_cancellable_layout_ms", median(cancellableLayoutMs)},
      {"treemap_publish_ms", median(treemapMs)},
      {"sunburst_publish_ms", median(sunburstMs)},
      {"icicle_publish_ms", median(icicleMs)},
      {"cache_hit_ms", median(hitMs)},
      {"cache_hit_max_ms", *std::ranges::max_element(hitMs)},
      {"script_seconds", scriptSeconds},
      {"longest_main_task_ms", bench.longestTaskMs()},
      {"treemap_layouts", bench.model().requestBookkeeping.completedTreemapRecursiveLayoutCount},
      {"treemap_rerasters", bench.model().requestBookkeeping.completedTreemapRerasterCount},
  };
  writeFileName(line, "root", root);
  std::cout << jsonText(line) << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
