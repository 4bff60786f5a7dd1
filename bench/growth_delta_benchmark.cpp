// Compares the visible tiles of a treemap with a starting scan of a real tree, as Growth colouring
// does after every layout, and prints one JSON line of figures:
//   growth_delta_benchmark TREE [--runs R]
// TREE is scanned once; its tree, written as a starting-scan file and read back, is the starting
// scan, and the scan itself the current tree. Three figures, each the fastest of R runs (3 by
// default):
// - analysis_ms: 50,000 tiles spread over the tree (files and folders drawn as one tile), most of
//   them unchanged, a fifth grown;
// - worst_case_ms: 50,000 tiles needing nearly 250,000 path prefixes, the most both default limits
//   allow, most of them new (looked up in vain);
// - stop_latency_ms: the longest time, over several stops during the worst case, from the stop
//   request to the call's return.
// Beside them full_map_ms: what reading every path of the starting scan into a map would cost,
// the work the trie walk avoids.

#include <pthread.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Quorrel/growth/DeltaTreemapAnalysis.h"
#include "bench/ScannedTree.h"
#include "core/documents/baseline/BaselineCodec.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using BenchClock = std::chrono::steady_clock;

constexpr std::int64_t kVisibleTiles = 50'000;
constexpr std::int64_t kWorstCasePrefixes = 249'000;

double millisecondsSince(BenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

std::string childPath(const std::string& parent, std::string_view name) {
  return (parent.ends_with('/') ? parent : parent + "/") + std::string(name);
}

// Every item of the current tree that could be a tile, depth first: files, and each folder once
// as if drawn whole (`collapsed`) the other times as its children. Each folder is collapsed with a
// small chance, so tiles are spread over all depths.
void collectTiles(IndexNodeView node, const std::string& path, std::mt19937_64& random,
                  std::vector<DeltaTreemapVisibleItem>& tiles, std::vector<std::string>& folders) {
  for (const IndexNodeView child : node.children()) {
    const std::string itemPath = childPath(path, child.name());
    if (child.kind() == NodeKind::directory) {
      folders.push_back(itemPath);
      if (random() % 100 < 3) {
        tiles.push_back({itemPath, child.kind(), child.size()});
      } else {
        collectTiles(child, itemPath, random, tiles, folders);
      }
    } else {
      tiles.push_back({itemPath, child.kind(), child.size()});
    }
  }
}

// Every `count`-th of `all`, so that the chosen ones are spread evenly.
template <typename T>
std::vector<T> spread(const std::vector<T>& all, std::int64_t count) {
  std::vector<T> chosen;
  const double step = static_cast<double>(all.size()) / static_cast<double>(count);
  for (std::int64_t index = 0; index < count && static_cast<std::size_t>(index * step) < all.size(); ++index) {
    chosen.push_back(all[static_cast<std::size_t>(static_cast<double>(index) * step)]);
  }
  return chosen;
}

// One new tile below each of `count` folders spread over the tree, lengthened by made-up levels
// until the tiles need `prefixes` path prefixes (the root counted).
std::vector<DeltaTreemapVisibleItem> worstCaseTiles(const std::string& root, const std::vector<std::string>& folders,
                                                    std::int64_t count, std::int64_t prefixes) {
  std::vector<DeltaTreemapVisibleItem> tiles;
  std::unordered_set<std::string> made{root};
  for (const std::string& folder : spread(folders, count)) {
    std::string path = folder;
    while (path.size() > root.size() && made.insert(path).second) {
      path.resize(path.rfind('/'));
    }
    tiles.push_back({folder + "/new-" + std::to_string(tiles.size()), NodeKind::file, 4096});
  }
  auto needed = static_cast<std::int64_t>(made.size() + tiles.size());
  for (std::size_t index = 0; needed < prefixes; index = (index + 1) % tiles.size()) {
    tiles[index].path += "/deeper";
    ++needed;
  }
  return tiles;
}

std::int64_t countPrefixes(const std::vector<DeltaTreemapVisibleItem>& tiles, const std::string& root) {
  std::unordered_set<std::string> prefixes{root};
  for (const DeltaTreemapVisibleItem& tile : tiles) {
    std::string path = tile.path;
    while (path.size() > root.size() && prefixes.insert(path).second) {
      path.resize(path.rfind('/'));
    }
  }
  return static_cast<std::int64_t>(prefixes.size());
}

double processorNow(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Processor times beside wall times: on a shared machine the wall time also counts the time others
// held the processors.
struct Run {
  double milliseconds = 1e12;
  double processorMilliseconds = 0;
  std::size_t facts = 0;
  std::string error;
};

Run fastest(int runs, const std::vector<DeltaTreemapVisibleItem>& tiles, const std::string& root,
            const DeltaTreemapBaseline& baseline) {
  Run best;
  for (int run = 0; run < runs; ++run) {
    const double processorStart = processorNow(CLOCK_THREAD_CPUTIME_ID);
    const auto start = BenchClock::now();
    const auto outcome = DeltaTreemapAnalysis::analyzeVisibleItems(tiles, root, root, baseline, {}, {});
    const double milliseconds = millisecondsSince(start);
    const double processorMilliseconds = processorNow(CLOCK_THREAD_CPUTIME_ID) - processorStart;
    if (!outcome) {
      const auto* error = std::get_if<DeltaTreemapAnalysisError>(&outcome.error());
      best.error = error != nullptr ? std::string(error->codeText()) : "cancelled";
      return best;
    }
    if (milliseconds < best.milliseconds) {
      best = {milliseconds, processorMilliseconds, outcome->currentFactsByPath.size(), {}};
    }
  }
  return best;
}

// The longest wait from a stop request to the call's return, over stops made at several points of
// a run that takes `runMilliseconds`: in wall time, and in the processor time the comparison's
// thread spent meanwhile, which is what a stride costs whatever else the machine runs.
struct StopLatency {
  double milliseconds = 0;
  double processorMilliseconds = 0;
};

StopLatency stopLatency(const std::vector<DeltaTreemapVisibleItem>& tiles, const std::string& root,
                        const DeltaTreemapBaseline& baseline, double runMilliseconds) {
  StopLatency longest;
  for (const double fraction : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    std::stop_source source;
    BenchClock::time_point returned;
    double processorAtReturn = 0;
    bool cancelled = false;
    std::thread worker([&] {
      const auto outcome =
          DeltaTreemapAnalysis::analyzeVisibleItems(tiles, root, root, baseline, {}, source.get_token());
      returned = BenchClock::now();
      processorAtReturn = processorNow(CLOCK_THREAD_CPUTIME_ID);
      cancelled = !outcome && std::holds_alternative<DeltaTreemapAnalysisCancelled>(outcome.error());
    });
    clockid_t workerClock{};
    pthread_getcpuclockid(worker.native_handle(), &workerClock);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(runMilliseconds * fraction));
    const double processorAtRequest = processorNow(workerClock);
    const auto requested = BenchClock::now();
    source.request_stop();
    worker.join();
    if (cancelled) {
      longest.milliseconds =
          std::max(longest.milliseconds, std::chrono::duration<double, std::milli>(returned - requested).count());
      longest.processorMilliseconds = std::max(longest.processorMilliseconds, processorAtReturn - processorAtRequest);
    }
  }
  return longest;
}

std::int64_t mapEveryPath(const BaselineNode& node, const std::string& path,
                          std::unordered_map<std::string, const BaselineNode*>& map) {
  map.emplace(path, &node);
  std::int64_t count = 1;
  for (const BaselineNode& child : node.children) {
    count += mapEveryPath(child, childPath(path, child.name), map);
  }
  return count;
}

int run(const std::string& treePath, int runs) {
  struct stat rootStat {};
  if (stat(treePath.c_str(), &rootStat) != 0) {
    std::cerr << "growth_delta_benchmark: cannot read " << treePath << "\n";
    return 1;
  }
  const IndexNode current = bench::scannedTree(treePath, rootStat);
  const Timestamp createdAt(std::chrono::seconds(1'765'000'000));
  const auto bytes = BaselineCodec::encode(current, "bench", createdAt, "bench", FilesystemMetadataSnapshot{});
  if (!bytes) {
    std::cerr << "growth_delta_benchmark: the starting scan could not be written\n";
    return 1;
  }
  auto document = BaselineCodec::decode(*bytes, BaselineCodec::ItemRecords::checkedOnly);
  if (!document) {
    std::cerr << "growth_delta_benchmark: the starting scan could not be read\n";
    return 1;
  }
  const auto baselineRoot = std::make_shared<const BaselineNode>(std::move(document->root));
  const DeltaTreemapBaseline baseline = DeltaTreemapBaseline::capturedAt(baselineRoot, createdAt);

  std::mt19937_64 random(11);
  std::vector<DeltaTreemapVisibleItem> candidates;
  std::vector<std::string> folders;
  collectTiles(current, treePath, random, candidates, folders);
  std::vector<DeltaTreemapVisibleItem> tiles = spread(candidates, kVisibleTiles);
  for (std::size_t index = 0; index < tiles.size(); index += 5) {
    tiles[index].currentSize += 4096;
  }
  const std::vector<DeltaTreemapVisibleItem> worst =
      worstCaseTiles(treePath, folders, kVisibleTiles, kWorstCasePrefixes);

  const Run typical = fastest(runs, tiles, treePath, baseline);
  const Run worstCase = fastest(runs, worst, treePath, baseline);
  const StopLatency latency =
      worstCase.error.empty() ? stopLatency(worst, treePath, baseline, worstCase.milliseconds) : StopLatency{};

  std::unordered_map<std::string, const BaselineNode*> map;
  const auto mapStart = BenchClock::now();
  const std::int64_t baselineItems = mapEveryPath(*baselineRoot, treePath, map);
  const double fullMapMilliseconds = millisecondsSince(mapStart);

  nlohmann::json figures{
      {"benchmark", "growth_delta_benchmark"},
      {"tree", treePath},
      {"baseline_items", baselineItems},
      {"visible_items", tiles.size()},
      {"analysis_ms", typical.milliseconds},
      {"analysis_processor_ms", typical.processorMilliseconds},
      {"analysis_goal_ms", 300},
      {"worst_case_items", worst.size()},
      {"worst_case_prefix_nodes", countPrefixes(worst, treePath)},
      {"worst_case_ms", worstCase.milliseconds},
      {"worst_case_processor_ms", worstCase.processorMilliseconds},
      {"stop_latency_ms", latency.milliseconds},
      {"stop_latency_processor_ms", latency.processorMilliseconds},
      {"stop_latency_goal_ms", 1},
      {"full_map_ms", fullMapMilliseconds},
      {"goals_met",
       typical.error.empty() && worstCase.error.empty() && typical.milliseconds <= 300 && latency.milliseconds <= 1},
  };
  if (!typical.error.empty() || !worstCase.error.empty()) {
    figures["error"] = typical.error.empty() ? worstCase.error : typical.error;
  }
  std::cout << jsonText(figures) << "\n";
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: growth_delta_benchmark TREE [--runs R]\n";
    return 2;
  }
  int runs = 3;
  if (argc >= 4 && std::string(argv[2]) == "--runs") {
    runs = std::max(1, std::atoi(argv[3]));
  }
  return quorrel::run(argv[1], runs);
}
