// The column browser's visible children of one folder of 100,000 children, as its first column
// asks for them: sorted by size with no filter, sorted under an Include filter of 50,000 paths,
// and served again from the cache. Beside them, the machine's floor for the same sort: the
// children's sizes alone, stable-sorted in a plain vector, and the filter's path lookups alone.
// Prints one JSON line of figures last:
//   column_browser_benchmark [--rounds N]
// Goals (medians): sort_ms at most 12, filtered_sort_ms at most 20, cache_hit_ms at most 0.05.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fmt/format.h>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/viewer/browsers/ColumnBrowserModel.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using BenchClock = std::chrono::steady_clock;
constexpr std::size_t columnBenchChildren = 100'000;
constexpr std::size_t columnBenchMatches = 50'000;
constexpr std::string_view columnBenchRoot = "/bench/folder";

double columnBenchMedianMs(int rounds, const std::function<void()>& setUp, const std::function<void()>& timed) {
  std::vector<double> samples;
  for (int round = 0; round < rounds; ++round) {
    setUp();
    const auto start = BenchClock::now();
    timed();
    samples.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
  }
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

IndexNode columnBenchFolder() {
  std::mt19937_64 random(74);
  // Sizes with many ties, as real folders have, so the stable order matters.
  std::uniform_int_distribution<std::int64_t> size(0, 5'000);
  std::vector<IndexNode> children;
  children.reserve(columnBenchChildren);
  for (std::size_t index = 0; index < columnBenchChildren; ++index) {
    children.emplace_back(fmt::format("file-{:06}.dat", index), size(random) * 512, Timestamp(), NodeKind::file,
                          std::nullopt);
  }
  IndexNodeStorage::Fields fields{"folder",
                                  0,
                                  Timestamp(),
                                  PackedNodeKindAndFileCount::make(NodeKind::directory, false, columnBenchChildren),
                                  0,
                                  0};
  return IndexNode::fromParts(fields, IndexNodeChildren::fromNodes(std::move(children)));
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  int rounds = 15;
  if (argc == 3 && std::string_view(argv[1]) == "--rounds") {
    rounds = std::max(1, std::atoi(argv[2]));
  }
  MainQueue queue;
  const IndexNode folder = columnBenchFolder();
  ColumnBrowserInputs plain;
  plain.parent = folder;
  plain.parentPath = std::string(columnBenchRoot);
  ColumnBrowserInputs filtered = plain;
  filtered.investigation.isActive = true;
  filtered.investigation.mode = InvestigationFilterMode::includeMatches;
  filtered.investigation.revision = 1;
  auto matched = std::make_shared<InvestigationPathSet>();
  for (std::size_t index = 0; index < columnBenchMatches; ++index) {
    matched->insert(fmt::format("{}/file-{:06}.dat", columnBenchRoot, index * 2));
  }
  filtered.investigation.matchedPaths = matched;

  std::shared_ptr<ColumnBrowserModel> model;
  const std::string path(columnBenchRoot);
  std::size_t shown = 0;
  const double sortMs = columnBenchMedianMs(
      rounds, [&] { model = ColumnBrowserModel::make(queue, plain); },
      [&] { shown = model->sortedChildren(folder, path).size(); });
  const bool allShown = shown == columnBenchChildren;
  const double filteredMs = columnBenchMedianMs(
      rounds, [&] { model = ColumnBrowserModel::make(queue, filtered); },
      [&] { shown = model->sortedChildren(folder, path).size(); });
  const bool matchesShown = shown == columnBenchMatches;
  constexpr int hits = 10'000;
  const double cacheHitMs = columnBenchMedianMs(rounds, [] {}, [&] {
                              for (int hit = 0; hit < hits; ++hit) {
                                shown += model->sortedChildren(folder, path).size();
                              }
                            }) / hits;
  std::vector<std::int64_t> sizes;
  const double floorMs = columnBenchMedianMs(
      rounds,
      [&] {
        sizes.clear();
        for (const IndexNodeView child : folder.children()) {
          sizes.push_back(child.size());
        }
      },
      [&] { std::stable_sort(sizes.begin(), sizes.end(), std::greater<>()); });

  // The filter's own floor: each child's path built and looked up in the two sets, nothing kept.
  std::size_t found = 0;
  const double lookupFloorMs = columnBenchMedianMs(rounds, [] {}, [&] {
    std::string childPath;
    for (const IndexNodeView child : folder.children()) {
      childPath.assign(path);
      childPath += '/';
      childPath += child.name();
      found += filtered.investigation.matchedPaths->contains(childPath) ||
               filtered.investigation.contextPaths->contains(childPath);
    }
  });

  fmt::print("sort {:.2f} ms, filtered sort {:.2f} ms, cache hit {:.5f} ms, floor: sizes alone {:.2f} ms, "
             "path lookups alone {:.2f} ms\n",
             sortMs, filteredMs, cacheHitMs, floorMs, lookupFloorMs);
  const nlohmann::json figures{{"benchmark", "column_browser_benchmark"},
                               {"children", columnBenchChildren},
                               {"include_paths", columnBenchMatches},
                               {"rounds", rounds},
                               {"sort_ms", sortMs},
                               {"filtered_sort_ms", filteredMs},
                               {"cache_hit_ms", cacheHitMs},
                               {"floor_sort_ms", floorMs},
                               {"floor_filter_lookups_ms", lookupFloorMs},
                               {"all_children_shown", allShown},
                               {"include_matches_shown", matchesShown}};
  std::cout << figures.dump() << "\n";
  return allShown && matchesShown ? 0 : 1;
}
