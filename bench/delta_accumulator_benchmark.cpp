// How fast the live watch's delta accumulator takes a burst of file-system changes (new paths, and
// repeats of paths it already holds), how fast it drains, and what a held path really costs on the
// heap beside the estimate its byte budget counts (path bytes + 128), beside the same rule kept
// with a copy of each path per collection.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/memory/HeapStatistics.h"
#include "core/volume/delta/BoundedFSDeltaAccumulator.h"
#include "bench/BenchmarkSummary.h"

namespace quorrel {
namespace {

constexpr std::size_t kPathCount = 200'000;

// Paths shaped like a home folder's: a few levels of ordinary names and a running number.
std::vector<std::string> makePaths() {
  std::vector<std::string> paths;
  paths.reserve(kPathCount);
  for (std::size_t index = 0; index < kPathCount; ++index) {
    paths.push_back("/home/ann/Projects/site/node_modules/package-" + std::to_string(index % 977) + "/lib/file-" +
                    std::to_string(index) + ".js");
  }
  return paths;
}

const std::vector<std::string>& paths() {
  static const std::vector<std::string> kPaths = makePaths();
  return kPaths;
}

void BM_AddNewPaths(benchmark::State& state) {
  paths();  // made before the first heap reading
  std::int64_t heapPerPath = 0;
  std::int64_t estimatePerPath = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t before = heapBytesInUse();
    BoundedFSDeltaAccumulator accumulator;
    state.ResumeTiming();
    for (const std::string& path : paths()) {
      accumulator.add({path, FSDelta::Kind::added, 0});
    }
    state.PauseTiming();
    heapPerPath = (heapBytesInUse() - before) / static_cast<std::int64_t>(kPathCount);
    estimatePerPath = accumulator.estimatedRetainedBytes() / static_cast<std::int64_t>(kPathCount);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPathCount));
  state.counters["heap_bytes_per_path"] = static_cast<double>(heapPerPath);
  state.counters["estimated_bytes_per_path"] = static_cast<double>(estimatePerPath);
}
BENCHMARK(BM_AddNewPaths)->Unit(benchmark::kMillisecond);

// The peer: the same rule kept as a map keyed by a copy of each path plus a list of path copies
// for the order, which stores every path three times.
void BM_AddNewPathsKeyedByCopies(benchmark::State& state) {
  paths();
  std::int64_t heapPerPath = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t before = heapBytesInUse();
    std::unordered_map<std::string, FSDelta> deltasByPath;
    std::vector<std::string> pathOrder;
    deltasByPath.reserve(8192);
    pathOrder.reserve(8192);
    state.ResumeTiming();
    for (const std::string& path : paths()) {
      FSDelta delta{path, FSDelta::Kind::added, 0};
      if (auto held = deltasByPath.find(delta.path); held != deltasByPath.end()) {
        held->second = std::move(delta);
        continue;
      }
      pathOrder.push_back(delta.path);
      deltasByPath.emplace(delta.path, std::move(delta));
    }
    state.PauseTiming();
    heapPerPath = (heapBytesInUse() - before) / static_cast<std::int64_t>(kPathCount);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPathCount));
  state.counters["heap_bytes_per_path"] = static_cast<double>(heapPerPath);
}
BENCHMARK(BM_AddNewPathsKeyedByCopies)->Unit(benchmark::kMillisecond);

// The common burst: the same files change again and again (a build rewriting its outputs).
void BM_AddRepeatedPaths(benchmark::State& state) {
  BoundedFSDeltaAccumulator accumulator;
  for (const std::string& path : paths()) {
    accumulator.add({path, FSDelta::Kind::added, 0});
  }
  for (auto _ : state) {
    for (const std::string& path : paths()) {
      accumulator.add({path, FSDelta::Kind::modified, 0});
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPathCount));
}
BENCHMARK(BM_AddRepeatedPaths)->Unit(benchmark::kMillisecond);

void BM_Drain(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BoundedFSDeltaAccumulator accumulator;
    for (const std::string& path : paths()) {
      accumulator.add({path, FSDelta::Kind::added, 0});
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(accumulator.drain());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPathCount));
}
BENCHMARK(BM_Drain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::bench::runBenchmarksWithSummary(argc, argv, "delta_accumulator"); }
