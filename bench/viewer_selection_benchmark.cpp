// Times a browser's multi-item selection on one scanned tree and prints one JSON line of figures last:
//   viewer_selection_benchmark ROOT [--rounds N]
// Scans ROOT into an index as the initial scan does and lists its paths depth first, as a browser
// shows rows. Then times, each as the median wall time of N rounds (default 5) after one warm-up:
// a Shift-click from the first to the 100,000th row (`range_select_ms`, goal 8), and the size of a
// selection of 10,000 paths spread over the tree (`measure_ms`, goal 20). Beside each, in the
// same way, the least such work costs: the rows inserted into a bare hash set, and the 10,000
// paths sorted.

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "Quorrel/viewer/window/BrowserItemSelection.h"
#include "Quorrel/viewer/window/SelectionSizeSummary.h"
#include "bench/ScannedTree.h"
#include "platform/fs/FilePath.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

constexpr std::size_t kRangeRows = 100'000;
constexpr std::size_t kMeasuredPaths = 10'000;

void listPaths(IndexNodeView node, const std::string& path, std::vector<std::string>& out) {
  out.push_back(path);
  for (const IndexNodeView child : node.children()) {
    listPaths(child, appendPathComponent(path, child.name()), out);
  }
}

double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Timing {
  double wallMs = 0;
  double cpuMs = 0;  // this thread's: on a shared machine the wall time inflates
};

// The medians of `rounds` runs of `body`, after one untimed warm-up; `prepare` runs untimed
// before each.
Timing medianMs(int rounds, const std::function<void()>& prepare, const std::function<void()>& body) {
  std::vector<double> walls;
  std::vector<double> cpus;
  for (int round = 0; round <= rounds; ++round) {
    prepare();
    const double cpuBefore = threadCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    body();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (round > 0) {
      walls.push_back(ms);
      cpus.push_back(threadCpuMilliseconds() - cpuBefore);
    }
  }
  std::ranges::sort(walls);
  std::ranges::sort(cpus);
  return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: viewer_selection_benchmark ROOT [--rounds N]\n";
    return 2;
  }
  const std::string root = standardizePath(argv[1]);
  int rounds = 5;
  if (argc == 4 && std::string_view(argv[2]) == "--rounds") {
    rounds = std::max(1, std::atoi(argv[3]));
  } else if (argc != 2) {
    std::cerr << "viewer_selection_benchmark: unknown arguments\n";
    return 2;
  }
  struct stat rootStat {};
  if (lstat(root.c_str(), &rootStat) != 0) {
    std::cerr << "viewer_selection_benchmark: cannot read " << root << "\n";
    return 1;
  }
  const IndexNode tree = bench::scannedTree(root, rootStat);
  std::vector<std::string> allPaths;
  listPaths(tree, root, allPaths);
  if (allPaths.size() < kRangeRows + 1) {
    std::cerr << "viewer_selection_benchmark: the tree holds fewer than " << kRangeRows + 1 << " items\n";
    return 1;
  }
  const std::vector<std::string> rows(allPaths.begin() + 1, allPaths.begin() + 1 + kRangeRows);
  BrowserItemSelection::PathSet measured;
  const std::size_t step = allPaths.size() / kMeasuredPaths;
  for (std::size_t index = 0; measured.size() < kMeasuredPaths; index += step) {
    measured.insert(allPaths[1 + index % (allPaths.size() - 1)]);
  }

  BrowserItemSelection selection;
  const Timing range = medianMs(
      rounds, [&] { selection = BrowserItemSelection::single(rows.front()); },
      [&] { selection.select(rows.back(), rows, true, false); });
  const bool rangeWhole = selection.paths.size() == kRangeRows;
  std::unordered_set<std::string> bare;
  const Timing bareSet = medianMs(
      rounds, [&] { bare = {}; },
      [&] {
        bare.reserve(rows.size());
        bare.insert(rows.begin(), rows.end());
      });

  SelectionSizeSummary summary;
  const Timing measure =
      medianMs(rounds, [] {}, [&] { summary = SelectionSizeSummary::measure(measured, &tree, root); });
  std::vector<std::string_view> sorted;
  const Timing sort = medianMs(
      rounds, [&] { sorted.assign(measured.begin(), measured.end()); }, [&] { std::ranges::sort(sorted); });

  std::printf("tree: %zu items under %s; median of %d rounds, wall ms\n", allPaths.size(), root.c_str(), rounds);
  std::printf("Shift-click over %zu rows: %7.2f (%.2f cpu)  goal 8  (the rows into a bare hash set: %.2f)\n",
              kRangeRows, range.wallMs, range.cpuMs, bareSet.wallMs);
  std::printf("measure %zu paths:       %7.2f (%.2f cpu)  goal 20 (sorting them: %.2f); %zu unresolved\n",
              kMeasuredPaths, measure.wallMs, measure.cpuMs, sort.wallMs, summary.unresolvedCount);

  const nlohmann::json figures{
      {"benchmark", "viewer_selection"},
      {"root", root},
      {"items", allPaths.size()},
      {"rounds", rounds},
      {"range_rows", kRangeRows},
      {"range_select_ms", range.wallMs},
      {"range_select_cpu_ms", range.cpuMs},
      {"range_select_goal_ms", 8},
      {"range_select_met", range.wallMs <= 8},
      {"rows_into_hash_set_ms", bareSet.wallMs},
      {"measure_paths", kMeasuredPaths},
      {"measure_ms", measure.wallMs},
      {"measure_cpu_ms", measure.cpuMs},
      {"measure_goal_ms", 20},
      {"measure_met", measure.wallMs <= 20},
      {"measure_unresolved", summary.unresolvedCount},
      {"paths_sorted_ms", sort.wallMs},
      {"load_average", [] {
         double load[1] = {0};
         return getloadavg(load, 1) == 1 ? load[0] : -1.0;
       }()},
  };
  std::cout << jsonText(figures) << std::endl;
  return rangeWhole && summary.unresolvedCount == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
