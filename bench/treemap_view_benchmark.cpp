// What the treemap view costs the main queue once its picture is laid out, at a large window:
//   treemap_view_benchmark TREE [--lengths]
// TREE is scanned into an index (not timed). With --lengths each file takes its length as its
// size, as if the generated trees' sparse files were written out, so the picture has the tiles and
// labels a tree of those sizes has; a real tree such as /usr needs no flag. A viewer model adopts
// the tree, with the app's default settings, and the app's treemap view shows it offscreen at
// 1440 x 900 points, scale 2, laid out by the viewer's own requests (not timed). The largest folder
// frame is selected and a search of every file whose name holds an "x" is highlighted, as the
// viewer's search gives it (its matches and their folders). Timed, in wall time on the main queue:
//   - hover_ms: the main queue's turns of the pointer over the picture, each with the paint it asks
//     for: a move to a new tile, the tooltip shown there after its second of rest (the view's
//     clock is made to move), a move inside the tile that carries the tooltip along (median, 95th
//     percentile and worst of 600 turns; goal: the 95th percentile at most 8 ms);
//   - highlight_ms: a change of the search highlight by one tile, the longest main-queue turn it
//     takes until the new highlight is drawn: the paint that asks for it, the one that takes the
//     layers prepared off the main queue, and the paint that draws them (median, 95th percentile
//     and worst of 30 changes; goal: the 95th percentile at most 8 ms), and beside it
//     highlight_ready_ms, the wait from the change to the new highlight drawn;
//   Beside each, its 95th percentile in the main thread's own processor time (*_cpu_ms_p95), which
//   the other programs of a busy machine do not inflate.
//   - hit_test_us: one hit test of the tile under a point (mean of 200,000 points; goal: at most
//     0.1 ms).
// Prints one JSON line.

#include <sys/stat.h>
#include <time.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/layoutjobs/render/VisualizationRenderEngine.h"
#include "Quorrel/viewer/visualizations/TreemapHoverTooltip.h"
#include "Quorrel/viewer/visualizations/TreemapTileHitTest.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"
#include "bench/ScannedTree.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/SystemClock.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
using BenchClock = std::chrono::steady_clock;

constexpr int kViewWidth = 1440;
constexpr int kViewHeight = 900;
constexpr int kHovers = 200;
constexpr int kHighlightChanges = 30;

// One turn of the main queue: its wall time, and the main thread's own processor time, which the
// other programs of a busy machine do not inflate. Compared by wall time.
struct Turn {
  double wallMs = 0;
  double cpuMs = 0;
  Turn operator+(const Turn& other) const { return {wallMs + other.wallMs, cpuMs + other.cpuMs}; }
  friend bool operator<(const Turn& left, const Turn& right) { return left.wallMs < right.wallMs; }
};

double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Spread {
  double median = 0;
  double p95 = 0;
  double worst = 0;
};

Spread spreadOf(std::vector<double> values) {
  std::ranges::sort(values);
  const auto at = [&](double fraction) {
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
  };
  return {at(0.5), at(0.95), values.back()};
}

Spread spreadOf(const std::vector<Turn>& turns, double Turn::*figure) {
  std::vector<double> values;
  for (const Turn& turn : turns) {
    values.push_back(turn.*figure);
  }
  return spreadOf(std::move(values));
}

// The files whose names hold an "x", as a search of "name contains x" gives its matches.
void treemapBenchMatches(IndexNodeView node, std::vector<const IndexNodeStorage*>& matches) {
  for (const IndexNodeView child : node.children()) {
    if (child.kind() == NodeKind::directory) {
      treemapBenchMatches(child, matches);
    } else if (child.name().find('x') != std::string_view::npos) {
      matches.push_back(&child.storage());
    }
  }
}

// The largest folder frame of the picture, as a selection the outline resolves.
std::string largestFramePath(const TreemapRender& render) {
  const auto& containers = *render.containers;
  const auto largest = std::ranges::max_element(
      containers, {}, [](const TreemapRender::Container& c) { return c.rect.width * c.rect.height; });
  return largest == containers.end() ? render.key.zoomedPath : largest->path;
}

class TreemapViewBench {
 public:
  TreemapViewBench(const std::string& root, IndexNode tree) : root_(root) {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = root;
    model_ = ViewerViewModel::make(
        {.mainQueue = queue_, .clock = Clock::system(), .settings = settings_, .notifications = notifications_},
        std::move(arguments));
    requests_ = &ViewerRenderRequests::attach(
        *model_,
        {.mainQueue = queue_, .workers = ComputeExecutor::shared(), .disposal = ComputeExecutor::shared(),
         .clock = Clock::system(), .settings = settings_,
         .currentDate = [] { return Timestamp(std::chrono::system_clock::now()); }},
        std::make_shared<const VisualizationRenderEngine>());
    std::vector<const IndexNodeStorage*> matches;
    treemapBenchMatches(tree, matches);
    matches_ = std::move(matches);
    tree_ = tree;
    model_->adoptSnapshot(std::move(tree), 1);
    // The view's own clock only times its tooltip, which this program shows by moving the clock.
    view_ = std::make_unique<TreemapWidget>(model_, requests_, settings_,
                                            TreemapWidget::Environment{tooltipClock_, queue_, notifications_},
                                            nullptr);
    view_->setHooks({.investigation = [this] { return search_; }, .showStorageAccountingDetails = {},
                     .menuEnvironment = {}});
    view_->resize(kViewWidth, kViewHeight);
    view_->show();
  }

  ~TreemapViewBench() {
    view_.reset();
    ComputeExecutor::shared().waitUntilIdle();
    queue_.drain();
  }

  // Runs the window's turns until its picture and layers are drawn for what it shows now.
  bool settle() {
    for (int turn = 0; turn < 100'000; ++turn) {
      ComputeExecutor::shared().waitUntilIdle();
      queue_.drain();
      view_->requestPicture();
      QApplication::processEvents();
      if (view_->placeholderText().isEmpty() && view_->layersCurrent() &&
          !model_->cliControl().isVisualizationPipelineActive(VisualizationKind::treemap)) {
        view_->repaint();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // The search highlight of the matches from `first` on, a new revision.
  void highlightMatchesFrom(std::size_t first) {
    InvestigationPresentationState search;
    search.isActive = true;
    search.mode = InvestigationFilterMode::highlightOnly;
    search.matchedPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet::ofNodes(
        tree_, root_, {matches_.begin() + static_cast<std::ptrdiff_t>(std::min(first, matches_.size())), matches_.end()}));
    search.revision = ++revision_;
    search_ = std::move(search);
  }

  void selectLargestFrame() {
    model_->navigation().selectNode(largestFramePath(*render()), ViewerViewModel::SelectionHistoryPolicy::committed);
  }

  std::shared_ptr<const TreemapRender> render() const {
    return ViewerRenderRequests::treemapRenderOf(*model_->treemapRender);
  }

  // The pointer to `at`, resting there until the tooltip shows, then two points on: each turn's
  // work on the main queue, its paint included (its waits for the paint's turn left out).
  void hover(QPointF at, std::vector<Turn>& turns) {
    turns.push_back(moveTo(at));
    turns.push_back(timed([&] {
                      tooltipClock_.advance(TreemapHoverTooltip::kDelay);
                      queue_.drain();
                    }) +
                    paintAsked());
    turns.push_back(moveTo(at + QPointF(2, 0)));
  }

  // A highlight changed by one tile: the longest main-queue turn until it is drawn, and the wait
  // in milliseconds.
  std::pair<Turn, double> changeHighlight(std::size_t first) {
    highlightMatchesFrom(first);
    const auto changed = BenchClock::now();
    view_->update();  // as the window does when the search's presentation changes
    Turn longest = paintAsked();
    while (!view_->layersCurrent()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      longest = std::max(longest, timed([&] { queue_.drain(); }));
    }
    longest = std::max(longest, paintAsked());
    return {longest, Milliseconds(BenchClock::now() - changed).count()};
  }

  std::size_t matchCount() const { return matches_.size(); }
  std::int64_t paints() const { return paints_; }

 private:
  Turn moveTo(QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, view_->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    return timed([&] { QApplication::sendEvent(view_.get(), &move); }) + paintAsked();
  }

  // Runs the window's events until the paint asked for is done, if one was: its work.
  Turn paintAsked() {
    bool painted = false;
    Turn work;
    view_->setPaintObserver([&] { painted = true; });
    for (int turn = 0; turn < 20 && !painted; ++turn) {
      work = work + timed([] { QApplication::sendPostedEvents(); });
      if (!painted) {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
      }
    }
    view_->setPaintObserver({});
    paints_ += painted ? 1 : 0;
    return work;
  }

  static Turn timed(const std::function<void()>& turn) {
    const double cpuStart = threadCpuMilliseconds();
    const auto start = BenchClock::now();
    turn();
    return {Milliseconds(BenchClock::now() - start).count(), threadCpuMilliseconds() - cpuStart};
  }

  std::string root_;
  IndexNode tree_ = IndexNode("", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  std::vector<const IndexNodeStorage*> matches_;
  MainQueue queue_;
  ManualClock tooltipClock_;
  NotificationCenter notifications_;
  std::shared_ptr<UserDefaults> settings_ = UserDefaults::open("treemap-view-benchmark", {});
  std::shared_ptr<ViewerViewModel> model_;
  ViewerRenderRequests* requests_ = nullptr;
  std::unique_ptr<TreemapWidget> view_;
  InvestigationPresentationState search_;
  std::uint64_t revision_ = 0;
  std::int64_t paints_ = 0;
};

int run(const std::string& root, bool lengths) {
  struct stat rootStat {};
  if (::stat(root.c_str(), &rootStat) != 0) {
    std::cerr << "treemap_view_benchmark: cannot read " << root << "\n";
    return 2;
  }
  IndexNode scanned = bench::scannedTree(root, rootStat);
  IndexNode tree = lengths ? bench::withLengthsAsSizes(scanned, root) : scanned;
  TreemapViewBench bench(root, std::move(tree));
  bench.highlightMatchesFrom(0);
  if (!bench.settle()) {
    std::cerr << "treemap_view_benchmark: the treemap was not drawn\n";
    return 1;
  }
  bench.selectLargestFrame();
  bench.settle();
  const std::shared_ptr<const TreemapRender> render = bench.render();

  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, kViewWidth);
  std::uniform_real_distribution<double> y(0, kViewHeight);
  std::vector<Turn> hovers;
  bench.hover({x(random), y(random)}, hovers);  // the tooltip's fonts warm
  hovers.clear();
  const std::int64_t paintsBefore = bench.paints();
  for (int move = 0; move < kHovers; ++move) {
    bench.hover({x(random), y(random)}, hovers);
  }
  const std::int64_t hoverPaints = bench.paints() - paintsBefore;
  std::vector<Turn> highlights;
  std::vector<double> ready;
  for (int change = 1; change <= kHighlightChanges; ++change) {
    const auto [longest, waited] = bench.changeHighlight(static_cast<std::size_t>(change));
    highlights.push_back(longest);
    ready.push_back(waited);
  }

  constexpr int kHitTests = 200'000;
  std::vector<std::pair<double, double>> points(kHitTests);
  std::ranges::generate(points, [&] { return std::pair(x(random), y(random)); });
  const TreemapTileHitTest hits(*render->leaves, render->interactionIndex.get());
  std::size_t found = 0;
  const auto hitStart = BenchClock::now();
  for (const auto& [px, py] : points) {
    found += hits.lenient(px, py).has_value() ? 1 : 0;
  }
  const double hitMicroseconds =
      std::chrono::duration<double, std::micro>(BenchClock::now() - hitStart).count() / kHitTests;

  const Spread hover = spreadOf(hovers, &Turn::wallMs);
  const Spread highlight = spreadOf(highlights, &Turn::wallMs);
  const nlohmann::json result{
      {"benchmark", "treemap_view"},
      {"tree", root},
      {"sizes", lengths ? "lengths" : "allocated"},
      {"leaves", render->leaves->size()},
      {"labels", TreemapLabelLayout::labelledLeaves(*render->leaves, render->interactionIndex.get(),
                                                    TreemapLabelLayout::kDefaultMinimumWidth)
                     .size()},
      {"search_matches", bench.matchCount()},
      {"hover_paints", hoverPaints},
      {"hover_ms", hover.median},
      {"hover_ms_p95", hover.p95},
      {"hover_ms_worst", hover.worst},
      {"hover_cpu_ms_p95", spreadOf(hovers, &Turn::cpuMs).p95},
      {"hover_goal_ms", 8},
      {"highlight_ms", highlight.median},
      {"highlight_ms_p95", highlight.p95},
      {"highlight_ms_worst", highlight.worst},
      {"highlight_cpu_ms_p95", spreadOf(highlights, &Turn::cpuMs).p95},
      {"highlight_goal_ms", 8},
      {"highlight_ready_ms", spreadOf(ready).median},
      {"hit_test_us", hitMicroseconds},
      {"hit_test_goal_us", 100},
      {"hits", found},
  };
  std::cout << result.dump() << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  const bool lengths = argc == 3 && std::string_view(argv[2]) == "--lengths";
  if (argc != 2 && !lengths) {
    std::cerr << "usage: treemap_view_benchmark TREE [--lengths]\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "2", 1);
  QApplication application(argc, argv);
  return quorrel::run(quorrel::standardizePath(argv[1]), lengths);
}
