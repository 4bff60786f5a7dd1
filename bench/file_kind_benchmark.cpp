// What the File Kinds panel costs on a large tree:
//   file_kind_benchmark TREE [--runs N]
// TREE is scanned into an index once (not timed). Timed as the viewer's background task runs each
// (its cancellation interval, a live stop token), the median of N runs (default 7):
//   - statistics_ms: the file-kind statistics of the root (goal: at most 150 ms);
//   - first_page_ms: the first page of 200 of the largest kind's files over the whole scan, largest
//     first (goal: at most 150 ms). The largest kind is the one a user would open first:
//     first_page_kind says which, first_page_kind_by by what (bytes, or files where files take no
//     space);
//   - filtered_page_ms: the same page with the include filter "name contains x" (goal: at most
//     250 ms).
// Each also as the processor time of the whole process (*_cpu_ms), and the machine's load beside.
// Prints one JSON line.

#include <sys/stat.h>

#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>

#include "Quorrel/search/FileKindConstituentQueryEvaluator.h"
#include "Quorrel/search/FileKindStats.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "bench/FileKindBenchmarkSetup.h"
#include "bench/ScannedTree.h"

namespace quorrel {
namespace {

std::int64_t firstPageFiles(const FileKindConstituentQuery& query, const IndexNode& tree, const std::string& root) {
  const std::stop_source stop;
  const auto page = FileKindConstituentQueryEvaluator::evaluate(
      query, tree, root, Timestamp{}, investigationCancellationInterval,
      [token = stop.get_token()] { return token.stop_requested(); });
  return page ? page->totalCount : -1;
}

int run(const std::string& root, int runs) {
  struct stat rootStat {};
  if (::stat(root.c_str(), &rootStat) != 0) {
    std::cerr << "file_kind_benchmark: cannot read " << root << "\n";
    return 2;
  }
  const IndexNode tree = bench::scannedTree(root, rootStat);
  const double loadBefore = bench::loadAverage();

  bench::TimedSamples statistics;
  std::vector<FileKindStatsRow> rows;
  for (int index = 0; index < runs; ++index) {
    statistics.time([&] { rows = computeFileKindStats(tree, root); });
  }

  FileKindConstituentQuery query;
  const bench::LargestFileKind kind = bench::largestFileKind(rows);
  query.category = kind.category;
  query.scope = FileKindConstituentScope::wholeScan();
  query.sort = {{InvestigationSortField::sizeBytes, InvestigationSortDirection::descending}};
  query.limit = 200;
  bench::TimedSamples firstPage;
  std::int64_t kindFiles = 0;
  for (int index = 0; index < runs; ++index) {
    firstPage.time([&] { kindFiles = firstPageFiles(query, tree, root); });
  }

  query.include = bench::nameContains("x");
  bench::TimedSamples filteredPage;
  std::int64_t filteredFiles = 0;
  for (int index = 0; index < runs; ++index) {
    filteredPage.time([&] { filteredFiles = firstPageFiles(query, tree, root); });
  }

  std::cout << nlohmann::json{{"benchmark", "file_kind"},
                              {"tree", root},
                              {"runs", runs},
                              {"load_before", loadBefore},
                              {"load_after", bench::loadAverage()},
                              {"statistics_ms", statistics.wallMedian()},
                              {"statistics_cpu_ms", statistics.cpuMedian()},
                              {"first_page_ms", firstPage.wallMedian()},
                              {"first_page_cpu_ms", firstPage.cpuMedian()},
                              {"first_page_kind", rawValue(kind.category)},
                              {"first_page_kind_by", kind.decidedBy},
                              {"first_page_kind_files", kindFiles},
                              {"filtered_page_ms", filteredPage.wallMedian()},
                              {"filtered_page_cpu_ms", filteredPage.cpuMedian()},
                              {"filtered_page_files", filteredFiles},
                              {"goals", {{"statistics_ms", 150}, {"first_page_ms", 150}, {"filtered_page_ms", 250}}}}
                   .dump()
            << "\n";
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  const bool withRuns = argc == 4 && std::string(argv[2]) == "--runs";
  const int runs = withRuns ? std::atoi(argv[3]) : 7;
  if ((argc != 2 && !withRuns) || runs < 1) {
    std::cerr << "usage: file_kind_benchmark TREE [--runs N]\n";
    return 2;
  }
  return quorrel::run(argv[1], runs);
}
