// What the viewer's search and File Kinds cost on a large tree:
//   viewer_search_benchmark TREE
// TREE is scanned into an index once (not timed). Timed, each the median of 5 runs:
//   - filter_ms: a name filter ("contains 7") from apply to the published presentation, through a
//     viewer model whose background work runs on a second queue (goal: at most 150 ms), with
//     longest_main_task_ms the longest main-queue task among the apply and the publication
//     (goal: at most 8 ms);
//   - stats_ms: the file-kind statistics of the root (goal: at most 200 ms);
//   - constituents_ms: the first page of 200 of the largest kind's files, largest first (goal: at
//     most 150 ms). The largest kind is the one a user would open: the most bytes, symbolic links
//     aside (a link's size is its own, not its target's), and on a tree whose files take no space
//     the most files (constituents_kind_by says which decided);
//   - walk_ms: the machine's floor for all three, one walk over every node building its path.
// Each also as processor time (*_cpu_ms), which a loaded machine inflates less: this thread's for
// the filter and the walk, the whole process's for the file kinds (which may spread over threads).
// Prints one JSON line.

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Quorrel/search/FileKindConstituentQueryEvaluator.h"
#include "Quorrel/search/FileKindStats.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "bench/FileKindBenchmarkSetup.h"
#include "bench/ScannedTree.h"
#include "core/analysis/IndexSubtreeWalk.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

double medianOf(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

double threadCPUMs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall time, and this thread's processor time in `cpuMs`: what the work costs on a machine others
// share (everything timed here runs on this thread).
double timedMs(const std::function<void()>& work, std::vector<double>* cpuMs = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = threadCPUMs();
  work();
  if (cpuMs != nullptr) {
    cpuMs->push_back(threadCPUMs() - cpuStart);
  }
  return Milliseconds(std::chrono::steady_clock::now() - start).count();
}

int run(const std::string& root) {
  struct stat rootStat {};
  if (::stat(root.c_str(), &rootStat) != 0) {
    std::cerr << "viewer_search_benchmark: cannot read " << root << "\n";
    return 2;
  }
  const IndexNode tree = bench::scannedTree(root, rootStat);

  MainQueue queue;
  MainQueue background;
  ManualClock clock;
  NotificationCenter notifications;
  ViewerViewModel::Arguments arguments;
  arguments.rootPath = root;
  arguments.investigationFilterStore = std::make_shared<InvestigationFilterStore>();
  const auto model = ViewerViewModel::make({.mainQueue = queue,
                                            .clock = clock,
                                            .settings = UserDefaults::open("viewer-search-benchmark", {}),
                                            .notifications = notifications,
                                            .backgroundWork = &background},
                                           std::move(arguments));
  model->adoptSnapshot(tree, 1);

  std::vector<double> filterRuns;
  std::vector<double> filterCPU;
  double longestTask = 0;
  queue.setTaskDurationObserver([&longestTask](std::chrono::steady_clock::duration took) {
    longestTask = std::max(longestTask, Milliseconds(took).count());
  });
  double longestMainTask = 0;
  std::size_t matched = 0;
  for (int runIndex = 0; runIndex < 5; ++runIndex) {
    model->investigation().clearInvestigationFilter(true);
    queue.drain();
    longestTask = 0;
    filterRuns.push_back(timedMs([&] {
      longestMainTask = std::max(longestMainTask, timedMs([&] {
        model->investigation().applyInvestigationFilter(bench::nameContains("7"), InvestigationFilterMode::highlightOnly, true, false,
                                        ViewerInvestigation::defaultInvestigationSort());
      }));
      background.drain();
      queue.drain();
    }, &filterCPU));
    matched = (*model->investigation().investigationMatchedPaths)->size();
    longestMainTask = std::max(longestMainTask, longestTask);
  }
  queue.setTaskDurationObserver({});

  bench::TimedSamples stats;
  std::vector<FileKindStatsRow> rows;
  for (int runIndex = 0; runIndex < 5; ++runIndex) {
    stats.time([&] { rows = computeFileKindStats(tree, root); });
  }

  FileKindConstituentQuery query;
  const bench::LargestFileKind kind = bench::largestFileKind(rows);
  query.category = kind.category;
  query.sort = {{InvestigationSortField::sizeBytes, InvestigationSortDirection::descending}};
  bench::TimedSamples constituents;
  std::int64_t kindFiles = 0;
  for (int runIndex = 0; runIndex < 5; ++runIndex) {
    constituents.time([&] {
      auto page = FileKindConstituentQueryEvaluator::evaluate(query, tree, root, Timestamp{}, 256, [] { return false; });
      kindFiles = page ? page->totalCount : -1;
    });
  }

  std::vector<double> walkRuns;
  std::vector<double> walkCPU;
  std::size_t nodes = 0;
  for (int runIndex = 0; runIndex < 5; ++runIndex) {
    walkRuns.push_back(timedMs([&] {
      nodes = 0;
      IndexSubtreeWalk walk(tree, root);
      while (walk.next()) {
        nodes += walk.path().empty() ? 0 : 1;
      }
    }, &walkCPU));
  }

  model->stop();
  background.drain();
  queue.drain();
  std::cout << nlohmann::json{{"benchmark", "viewer_search"},
                              {"tree", root},
                              {"nodes", nodes},
                              {"filter_ms", medianOf(filterRuns)},
                              {"filter_cpu_ms", medianOf(filterCPU)},
                              {"filter_matches", matched},
                              {"longest_main_task_ms", longestMainTask},
                              {"stats_ms", stats.wallMedian()},
                              {"stats_cpu_ms", stats.cpuMedian()},
                              {"constituents_ms", constituents.wallMedian()},
                              {"constituents_cpu_ms", constituents.cpuMedian()},
                              {"constituents_kind", rawValue(query.category)},
                              {"constituents_kind_by", kind.decidedBy},
                              {"constituents_kind_files", kindFiles},
                              {"walk_ms", medianOf(walkRuns)},
                              {"walk_cpu_ms", medianOf(walkCPU)},
                              {"goals", {{"filter_ms", 150}, {"longest_main_task_ms", 8}, {"stats_ms", 200},
                                         {"constituents_ms", 150}}}}
                   .dump()
            << "\n";
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: viewer_search_benchmark TREE\n";
    return 2;
  }
  return quorrel::run(argv[1]);
}
