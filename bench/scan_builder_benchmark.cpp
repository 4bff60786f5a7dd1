// How fast the scan builder takes a scan's records (a million of them), how much memory it holds
// while it does, and what one publication costs on a large tree. The records are generated in memory the way
// bench/make-tree lays out its trees (random parents, mixed fan-out, names that mix short and long
// words with a running number, a few symbolic links and hard links), in scan order: a directory,
// its entries, its subdirectories, then its completion, which seals it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/HeapStatistics.h"
#include "bench/ProcessMemory.h"
#include "core/index/builder/ScanBuilder.h"
#include "bench/BenchmarkSummary.h"

namespace quorrel {
namespace {

using bench::resetPeakResidentMemory;
using bench::statusBytes;

constexpr std::size_t kRecordCount = 1'000'000;
constexpr std::string_view kRoot = "/bench/root";

struct Record {
  std::uint64_t pathOffset = 0;
  std::uint32_t pathLength = 0;
  NodeKind kind = NodeKind::file;
  bool completion = false;
  ScanFileLinkMultiplicity multiplicity = ScanFileLinkMultiplicity::single;
  std::int64_t size = 0;
  HardlinkID identity;
};

// All paths in one block, so that the records themselves cost little memory.
struct ScanRecords {
  std::string paths;
  std::vector<Record> records;
  std::size_t directoryCount = 0;
  std::size_t insertionCount = 0;  // records of items (the rest are completions)

  std::string_view path(const Record& record) const { return {paths.data() + record.pathOffset, record.pathLength}; }
};

ScanRecords makeRecords(std::size_t recordCount, unsigned seed) {
  static const char* const kWords[] = {"data", "cache", "build", "node_modules", "src", "lib", "assets", "photos",
                                       "Library", "Application Support", "r\xC3\xA9sum\xC3\xA9",
                                       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "very-long-component-name-for-pool",
                                       "x", "tmp"};
  static const char* const kExtensions[] = {".txt", ".jpg", ".mp4", ".o", ".so", ".json", ".py", ".cpp", ".zip", ".dmg", ""};
  std::mt19937_64 random(seed);
  const auto below = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
  const auto chance = [&] { return std::uniform_real_distribution<double>(0, 100)(random); };

  struct Directory {
    std::string path;
    std::vector<std::size_t> subdirectories;
    std::vector<Record> entries;
  };
  std::vector<Directory> directories{{std::string(kRoot), {}, {}}};
  std::vector<std::string> entryNames;
  std::vector<HardlinkID> files;
  std::size_t made = 0;
  std::uint64_t inode = 2;
  while (made + directories.size() - 1 < recordCount) {
    const std::size_t parent = below(directories.size());
    Directory directory{directories[parent].path + "/" + kWords[below(15)] + "-" + std::to_string(directories.size()), {}, {}};
    directories[parent].subdirectories.push_back(directories.size());
    const std::size_t fanOut = 2 + below(below(10) == 0 ? 39 : 11);
    for (std::size_t entry = 0; entry < fanOut && made + directories.size() < recordCount; ++entry, ++made) {
      const double roll = chance();
      Record record;
      record.pathLength = static_cast<std::uint32_t>(entryNames.size());  // index of the name, resolved below
      entryNames.push_back(std::string(kWords[below(15)]) + std::to_string(made) + kExtensions[below(11)]);
      if (roll < 0.5 && !files.empty()) {
        record.kind = NodeKind::symlink;
        record.size = 4096;
        record.multiplicity = ScanFileLinkMultiplicity::unknown;
      } else if (roll < 1.5 && !files.empty()) {
        record.identity = files[below(files.size())];
        record.size = 4096;
        record.multiplicity = ScanFileLinkMultiplicity::multiple;
      } else {
        record.identity = {1, inode++};
        record.size = static_cast<std::int64_t>(2000.0 / std::pow(1.0 - chance() / 100.5, 1.0 / 1.2));
        files.push_back(record.identity);
      }
      directory.entries.push_back(record);
    }
    directories.push_back(std::move(directory));
  }

  ScanRecords scan;
  scan.directoryCount = directories.size() - 1;
  scan.insertionCount = made + scan.directoryCount;
  const auto append = [&](std::string_view path, Record record) {
    record.pathOffset = scan.paths.size();
    record.pathLength = static_cast<std::uint32_t>(path.size());
    scan.paths.append(path);
    scan.records.push_back(record);
  };
  std::vector<std::uint64_t> directoryInodes(directories.size());
  for (auto& value : directoryInodes) {
    value = inode++;
  }
  // Scan order without recursion: (directory, done) pairs on a stack.
  std::vector<std::pair<std::size_t, bool>> pending{{0, false}};
  while (!pending.empty()) {
    const auto [index, finished] = pending.back();
    pending.pop_back();
    const Directory& directory = directories[index];
    const HardlinkID identity{1, directoryInodes[index]};
    if (finished) {
      append(directory.path, {0, 0, NodeKind::directory, true, ScanFileLinkMultiplicity::unknown, 0, identity});
      continue;
    }
    if (index != 0) {
      append(directory.path, {0, 0, NodeKind::directory, false, ScanFileLinkMultiplicity::unknown, 0, identity});
    }
    for (const Record& entry : directory.entries) {
      append(directory.path + "/" + entryNames[entry.pathLength], entry);
    }
    if (index != 0) {
      pending.emplace_back(index, true);
    }
    for (auto subdirectory = directory.subdirectories.rbegin(); subdirectory != directory.subdirectories.rend();
         ++subdirectory) {
      pending.emplace_back(*subdirectory, false);
    }
  }
  return scan;
}

const ScanRecords& records() {
  static const ScanRecords scan = makeRecords(kRecordCount, 1);
  return scan;
}

std::unique_ptr<ScanBuilder> newBuilder() {
  return std::make_unique<ScanBuilder>(std::string(kRoot), std::nullopt, nullptr, HardlinkID{1, 1},
                                       FilesystemMetadataCapturePolicy::disabled());
}

// Every this many records the tree is published, as the volume actor does at its cadence: a
// snapshot, then the ownership tracker starts over.
constexpr std::size_t kRecordsPerPublication = 250'000;
// As often as an actor publishing after every batch of records does.
constexpr std::size_t kRecordsPerBatch = 500;

void feed(ScanBuilder& builder, const ScanRecords& scan, bool sealing, bool publishing,
          std::size_t recordsPerPublication = kRecordsPerPublication) {
  const Timestamp mtime(std::chrono::seconds(1'700'000'000));
  std::size_t sincePublication = 0;
  for (const Record& record : scan.records) {
    if (record.completion) {
      if (sealing) {
        builder.completeDirectory(scan.path(record), record.identity);
      }
      continue;
    }
    std::optional<HardlinkID> identity;
    if (record.kind != NodeKind::symlink) {
      identity = record.identity;
    }
    builder.insert(scan.path(record), record.size, mtime, record.kind, nullptr, identity,
                   FilesystemMetadataCaptureDisposition::policyDisabled, record.multiplicity);
    if (publishing && ++sincePublication == recordsPerPublication) {
      sincePublication = 0;
      benchmark::DoNotOptimize(builder.snapshot());
      builder.currentOnlyImmutableOwnershipTracker().reset();
    }
  }
}

// Builds the whole tree from the records as a scan with sealing on does, publishing it every
// 250,000 records and at the end. Cold: one build, the process's first, so that page faults count
// and no allocator holds memory of an earlier build (the node storages keep their chunks once
// taken); warm: three builds, each reusing the memory of the previous one. The memory figures
// (cold only): the peak of resident memory during the build per record, and what the finished
// tree with its metadata store holds per node.
void BM_ScanBuilderBuild(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  const ScanRecords& scan = records();
  double peakBytesPerRecord = 0;
  double finalBytesPerNode = 0;
  std::uint64_t nodeCount = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::int64_t heapBefore = 0;
    std::int64_t residentBefore = 0;
    if (cold) {
      returnFreeHeapMemory();
      heapBefore = heapBytesInUse();
      residentBefore = statusBytes("VmRSS");
      resetPeakResidentMemory();
    }
    // On the heap: g++ 12 warns falsely of the optional form's destruction at -O2.
    std::unique_ptr<ScanBuilder::FinalizedTree> tree;
    state.ResumeTiming();

    auto builder = newBuilder();
    feed(*builder, scan, true, true);
    tree = std::make_unique<ScanBuilder::FinalizedTree>(builder->finalize());

    state.PauseTiming();
    nodeCount = builder->logicalStructureCounts().nodeCount;
    if (cold) {
      peakBytesPerRecord = static_cast<double>(statusBytes("VmHWM") - residentBefore) /
                           static_cast<double>(scan.insertionCount);
      builder.reset();  // what is left is the published tree and its metadata store
      finalBytesPerNode = static_cast<double>(heapBytesInUse() - heapBefore) / static_cast<double>(nodeCount);
    }
    builder.reset();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scan.insertionCount));
  state.counters["records"] = static_cast<double>(scan.insertionCount);
  state.counters["completions"] = static_cast<double>(scan.directoryCount);
  state.counters["nodes"] = static_cast<double>(nodeCount);
  if (cold) {
    state.counters["peak_bytes_per_record"] = peakBytesPerRecord;
    state.counters["final_bytes_per_node"] = finalBytesPerNode;
  }
}
BENCHMARK(BM_ScanBuilderBuild)->ArgName("cold")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScanBuilderBuild)->ArgName("cold")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The warm build again, publishing after every batch of records (some 2,000 publications): beside
// the warm build above, what publishing as often as that costs.
void BM_ScanBuilderBuildPublishingEveryBatch(benchmark::State& state) {
  const ScanRecords& scan = records();
  for (auto _ : state) {
    auto builder = newBuilder();
    feed(*builder, scan, true, true, kRecordsPerBatch);
    auto tree = std::make_unique<ScanBuilder::FinalizedTree>(builder->finalize());
    state.PauseTiming();
    builder.reset();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scan.insertionCount));
}
BENCHMARK(BM_ScanBuilderBuildPublishingEveryBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

// One publication after one new file, on a tree of a million records: with sealing on (the
// finished scan: only the root is a shell) and off (every directory a shell, the path to the new
// file rebuilt).
void BM_ScanBuilderSnapshotAfterOneInsertion(benchmark::State& state) {
  const bool sealing = state.range(0) != 0;
  const ScanRecords& scan = records();
  auto builder = newBuilder();
  feed(*builder, scan, sealing, false);
  builder->snapshot();
  // The deepest directory of the scan receives the new files.
  std::string_view deepest;
  for (const Record& record : scan.records) {
    if (record.kind == NodeKind::directory && std::count(scan.path(record).begin(), scan.path(record).end(), '/') >
                                                    std::count(deepest.begin(), deepest.end(), '/')) {
      deepest = scan.path(record);
    }
  }
  const Timestamp mtime(std::chrono::seconds(1'700'000'001));
  std::int64_t counter = 0;
  // The previous publication stays alive while the next one is taken, as it does in the
  // published root slot, so that dropping it is not counted as the snapshot's work.
  IndexNode published = builder->snapshot();
  for (auto _ : state) {
    builder->insert(std::string(deepest) + "/new-" + std::to_string(counter++), 100, mtime, NodeKind::file, nullptr,
                    std::nullopt, std::nullopt, ScanFileLinkMultiplicity::single);
    const auto start = std::chrono::steady_clock::now();
    IndexNode root = builder->snapshot();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    published = std::move(root);
    builder->currentOnlyImmutableOwnershipTracker().reset();
  }
  state.counters["nodes"] = static_cast<double>(builder->logicalStructureCounts().nodeCount);
  state.counters["rebuilt_per_snapshot"] = static_cast<double>(builder->lastConversionRebuiltNodeCount());
  state.counters["depth"] = static_cast<double>(std::count(deepest.begin(), deepest.end(), '/') - 2);
}
BENCHMARK(BM_ScanBuilderSnapshotAfterOneInsertion)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::bench::runBenchmarksWithSummary(argc, argv, "scan_builder"); }
