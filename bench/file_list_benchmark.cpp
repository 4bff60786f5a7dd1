// The file list's rows of one folder of 200,000 children, as a viewer lists it: built off the
// main queue (make_rows_ms: filter, sort by size then name, size texts, marks) and adopted on the
// main queue (adopt_ms: the one task that swaps the list in). Most sizes are 0, as in the
// benchmark trees, so the name order decides nearly every comparison. Beside them, the machine's
// floor: the same children's (size, name) pairs alone, sorted by plain byte order.
// Prints one JSON line of figures last:
//   file_list_benchmark [--rounds N]
// Goals (medians): make_rows_ms at most 60, adopt_ms at most 2.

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
#include <utility>
#include <vector>

#include "Quorrel/viewer/browsers/FileTreeRowModel.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using FileListBenchClock = std::chrono::steady_clock;
constexpr std::size_t fileListBenchChildren = 200'000;
constexpr std::string_view fileListBenchRoot = "/bench/folder";

double fileListBenchMedianMs(int rounds, const std::function<void()>& setUp, const std::function<void()>& timed) {
  std::vector<double> samples;
  for (int round = 0; round < rounds; ++round) {
    setUp();
    const auto start = FileListBenchClock::now();
    timed();
    samples.push_back(std::chrono::duration<double, std::milli>(FileListBenchClock::now() - start).count());
  }
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

IndexNode fileListBenchFolder() {
  std::mt19937_64 random(76);
  std::uniform_int_distribution<int> sized(0, 9);
  std::uniform_int_distribution<std::int64_t> size(1, 5'000'000);
  std::vector<IndexNode> children;
  children.reserve(fileListBenchChildren);
  for (std::size_t index = 0; index < fileListBenchChildren; ++index) {
    // Mixed case, so the caseless order and its byte tie-break both work.
    const std::string name = fmt::format("{}ile-{:06}.dat", index % 3 == 0 ? 'F' : 'f', (index * 7919) % 1'000'000);
    children.emplace_back(name, sized(random) == 0 ? size(random) : 0, Timestamp(), NodeKind::file, std::nullopt);
  }
  IndexNodeStorage::Fields fields{"folder",
                                  0,
                                  Timestamp(),
                                  PackedNodeKindAndFileCount::make(NodeKind::directory, false, fileListBenchChildren),
                                  0,
                                  0};
  return IndexNode::fromParts(fields, IndexNodeChildren::fromNodes(std::move(children)));
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  int rounds = 9;
  if (argc == 3 && std::string_view(argv[1]) == "--rounds") {
    rounds = std::max(1, std::atoi(argv[2]));
  }
  const IndexNode folder = fileListBenchFolder();
  const std::string path(fileListBenchRoot);
  const InvestigationPresentationState noFilter;
  const InvestigationPathSet noAggregates;

  // The previous round's rows are freed before the clock starts: a build pays for its rows, not
  // for the last ones going.
  std::vector<FileTreeRow> rows;
  const double makeRowsMs = fileListBenchMedianMs(
      rounds, [&] { rows = {}; }, [&] { rows = makeFileTreeRows(folder, path, noFilter, noAggregates); });
  const std::size_t built = rows.size();

  // Adoption: the build runs on the compute threads; only the main queue's turn is timed.
  MainQueue queue;
  std::uint64_t version = 0;
  std::shared_ptr<FileTreeRowModel> model;
  const double adoptMs = fileListBenchMedianMs(
      rounds,
      [&] {
        model = FileTreeRowModel::make(ComputeExecutor::shared(), queue);
        model->requestRows({path, folder, 0, ++version, 0}, {folder, path, noFilter});
        ComputeExecutor::shared().waitUntilIdle();
      },
      [&] { queue.drain(); });
  const bool adopted = model->rows().size() == fileListBenchChildren;

  std::vector<std::pair<std::int64_t, std::string>> pairs;
  const double floorMs = fileListBenchMedianMs(
      rounds,
      [&] {
        pairs.clear();
        for (const IndexNodeView child : folder.children()) {
          pairs.emplace_back(-child.size(), fmt::format("{}/{}", path, child.name()));
        }
      },
      [&] { std::ranges::sort(pairs); });

  const nlohmann::json figures{{"benchmark", "file_list_benchmark"},
                               {"children", fileListBenchChildren},
                               {"rounds", rounds},
                               {"rows", built},
                               {"adopted_all", adopted},
                               {"make_rows_ms", makeRowsMs},
                               {"adopt_ms", adoptMs},
                               {"floor_sort_ms", floorMs},
                               {"make_rows_goal_ms", 60},
                               {"adopt_goal_ms", 2}};
  std::cout << figures.dump() << std::endl;
  return built == fileListBenchChildren && adopted ? 0 : 1;
}
