// Growth in a viewer on a scanned tree:
//   growth_viewer_benchmark ROOT
// ROOT is scanned once into a tree that a viewer model adopts as its completed scan; starting
// scans go to a fresh store under $TMPDIR. Reported: saving the tree as the starting scan
// (`save_ms`) and the longest task the main queue ran meanwhile (goal: at most 8 ms,
// `longest_main_task_ms`); the Growth colouring of the root's treemap (1440 × 900 points at
// scale 2) against the starting scan already loaded, from the plain render's publication to the
// coloured one (goal: at most 300 ms, `colouring_ms`; `colouring_state` says how it ended: a
// root with more tiles than the comparison allows ends "overVisibleLimit" at once, so the same
// is reported without the limits, `unlimited_colouring_ms` over `tiles` tiles); and the
// Growth tab's comparison of the root, the starting scan loaded (goal: at most 500 ms,
// `comparison_ms`; `first_comparison_ms` includes reading and decoding the file). Prints one
// JSON line.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include <QGuiApplication>

#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "bench/BenchWorkFolder.h"
#include "bench/ScannedTree.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
using SteadyClock = std::chrono::steady_clock;

class GrowthBench {
 public:
  GrowthBench(const std::string& rootPath, IndexNode tree, const std::string& storeFolder) {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = rootPath;
    const BaselineStore::RootIdentity identity{rootPath, std::nullopt, std::nullopt};
    arguments.viewerFilesystemReader = std::make_shared<ViewerFilesystemReader>(
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), Clock::system()),
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), Clock::system()),
        [](const ViewerFilesystemReader::CapacityRequest&, const ScanIOControl&) { return StorageCapacityObservation{}; },
        [identity](const std::string&, const ScanIOControl&) { return std::optional(identity); });
    model_ = ViewerViewModel::make({.mainQueue = queue_, .clock = Clock::system(), .settings = settings_,
                                    .notifications = notifications_, .baselineStore = BaselineStore(storeFolder)},
                                   std::move(arguments));
    requests_ = &ViewerRenderRequests::attach(
        *model_,
        {.mainQueue = queue_, .workers = ComputeExecutor::shared(), .disposal = ComputeExecutor::shared(),
         .clock = Clock::system(), .settings = settings_,
         .currentDate = [] { return Timestamp(std::chrono::system_clock::now()); }},
        std::make_shared<const VisualizationRenderEngine>());
    model_->scanState = ViewerScanState::complete;
    model_->adoptSnapshot(std::move(tree), 1);
    queue_.setTaskDurationObserver([this](SteadyClock::duration duration) {
      longestTask_ = std::max(longestTask_, Milliseconds(duration).count());
    });
    stateObservation_ = model_->deltaTreemap().observeDeltaTreemapState([this](const DeltaTreemapState& state) {
      if (std::holds_alternative<DeltaTreemapState::LoadingBaseline>(state.value)) {
        colouringStarted_ = SteadyClock::now();
      } else if (!std::holds_alternative<DeltaTreemapState::Idle>(state.value)) {
        colouringEnded_ = SteadyClock::now();
      }
    });
  }

  ViewerViewModel& model() { return *model_; }

  // Drains the queue until `done`, at most five minutes.
  template <class Done>
  void waitFor(Done done, std::string_view what) {
    if (!queue_.drainUntil(done, std::chrono::minutes(5))) {
      std::cerr << "growth_viewer_benchmark: " << what << " did not finish within five minutes\n";
      std::exit(1);
    }
  }

  double save() {
    longestTask_ = 0;
    const auto start = SteadyClock::now();
    queue_.post([this] { model_->growthBaseline().saveStartingScan(); });
    waitFor([this] { return model_->growthBaseline().completedBaselineWriteCount() > 0; }, "the save");
    return Milliseconds(SteadyClock::now() - start).count();
  }

  // The Growth treemap of the root in `mode`, laid out anew: milliseconds from the plain render
  // to the state that settles the colouring.
  double colour(ColorMode mode) {
    model_->clearTreemapRenderCache();
    colouringStarted_.reset();
    colouringEnded_.reset();
    VisualizationColoring coloring;
    coloring.colorMode = mode;
    coloring.semanticColorMode = SemanticColorMode::growthDelta;
    queue_.post([this, coloring] {
      requests_->requestTreemapLayout(coloring, TreemapRequestPriority::interactive, 1440, 900, 2);
    });
    waitFor([this] { return colouringEnded_.has_value(); }, "the Growth colouring");
    return Milliseconds(*colouringEnded_ - colouringStarted_.value_or(*colouringEnded_)).count();
  }

  double compare(const std::string& zoomedPath) {
    model_->growthComparison().stop();
    const auto start = SteadyClock::now();
    queue_.post([this, zoomedPath] { model_->growthComparison().requestGrowthAggregation(zoomedPath); });
    waitFor([this] { return model_->growthComparison().growthTab->has_value(); }, "the Growth comparison");
    return Milliseconds(SteadyClock::now() - start).count();
  }

  double longestTaskMs() const { return longestTask_; }

 private:
  MainQueue queue_;
  NotificationCenter notifications_;
  std::shared_ptr<UserDefaults> settings_ = UserDefaults::open("growth-viewer-benchmark", {});
  std::shared_ptr<ViewerViewModel> model_;
  ViewerRenderRequests* requests_ = nullptr;
  double longestTask_ = 0;
  std::optional<SteadyClock::time_point> colouringStarted_;
  std::optional<SteadyClock::time_point> colouringEnded_;
  ObservationToken stateObservation_;
};

std::string stateName(const DeltaTreemapState& state) {
  constexpr std::array<std::string_view, 7> names{"ready",          "overVisibleLimit", "failed",   "idle",
                                                  "waitingForScan", "loadingBaseline",  "noBaseline"};
  return std::string(names[state.value.index()]);
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: growth_viewer_benchmark ROOT\n";
    return 2;
  }
  const std::string root = argv[1];
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  struct stat rootStat {};
  if (lstat(root.c_str(), &rootStat) != 0) {
    std::cerr << "growth_viewer_benchmark: cannot read " << root << "\n";
    return 1;
  }
  IndexNode tree = bench::scannedTree(root, rootStat);
  const std::int64_t files = tree.fileCount();
  const std::string work = bench::makeWorkFolder("growth-viewer");
  GrowthBench bench(root, std::move(tree), work + "/baselines");

  const double saveMs = bench.save();
  const double longestSaveTaskMs = bench.longestTaskMs();
  const double firstComparisonMs = bench.compare(root);
  const double comparisonMs = bench.compare(root);
  bench.colour(ColorMode::dark);  // loads nothing new: the comparison's load is cached
  const double colouringMs = bench.colour(ColorMode::light);
  const std::string colouringState = stateName(bench.model().deltaTreemap().deltaTreemapState());
  // The same without the responsiveness limits: what comparing every tile of the root costs.
  bench.model().deltaTreemap().setDeltaTreemapConfigurationForTesting(DeltaTreemapVisibleAnalysisConfiguration{
      std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(), 256});
  const double unlimitedColouringMs = bench.colour(ColorMode::dark);
  const std::size_t tiles = (*bench.model().treemapRender)
                                ? ViewerRenderRequests::treemapRenderOf(*bench.model().treemapRender)->leaves->size()
                                : 0;

  nlohmann::json line{
      {"files", files},
      {"save_ms", saveMs},
      {"longest_main_task_ms", longestSaveTaskMs},
      {"colouring_ms", colouringMs},
      {"colouring_state", colouringState},
      {"tiles", tiles},
      {"unlimited_colouring_ms", unlimitedColouringMs},
      {"unlimited_colouring_state", stateName(bench.model().deltaTreemap().deltaTreemapState())},
      {"first_comparison_ms", firstComparisonMs},
      {"comparison_ms", comparisonMs},
      {"growers", (*bench.model().growthComparison().growthTab)->growers.size()},
  };
  writeFileName(line, "root", root);
  std::filesystem::remove_all(work);
  std::cout << jsonText(line) << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
