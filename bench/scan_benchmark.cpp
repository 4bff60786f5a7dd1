// Scans one folder the way the initial scan does and prints one JSON line of figures:
//   scan_benchmark ROOT [--metadata disabled|unbounded|bounded:N] [--records-only] [--warm-up]
//                  [--timing-only]
// Metadata is captured as the app captures it (its default policy) unless --metadata says otherwise.
// A consumer thread inserts every record of every batch into a ScanBuilder in order (loading each
// path a few records ahead, as the volume actor does), seals every completed directory, converts
// the tree for publication about once a second and finalizes it at the end, both as the volume
// actor's publication does (ScanBuilderPublication); the time stops there, before the tree is
// freed. With --records-only the consumer only counts the records, which
// times the scanner alone. Sizes are allocated bytes (blocks × 512) with every multiply linked file
// counted once. Logical bytes (st_size) reach the consumer only through captured metadata, so
// they are reported only by a run with "--metadata unbounded" (which costs a record per item).
// Peak memory is the process's VmHWM; bytes per entry is that peak less the resident size
// before the scan, divided by the entries; peakHeapBytesPerEntry is the same peak by the
// allocator's count (sampled every 5 ms), which leaves out what the allocator keeps resident for
// later. A run that builds the tree also reports what the finished tree and its metadata store
// take per entry once the builder is gone and the thread that freed it handed its cached blocks
// back (as the volume actor does when a scan ends): held from the allocator, and resident once
// freed memory went back to the system (which counts too the code the scan first ran, some
// 1.3 MB, and the allocator's own records), each less the same figure before the scan; and beside
// them what its nodes' storages and children blocks take by their own count, apart and together,
// with the count of wide children blocks (whose share moves with where the nodes were carved).
// Beside each resident figure, the same by anonymous memory alone (RssAnon, its peak sampled with
// the heap's): what the process keeps resident for its data, without the program's code.
// consumerCpuSeconds is the consumer thread's own CPU time: building the tree is serial, so it
// bounds the scan's speed.
// With --warm-up a small tree of its own is scanned and dropped before the baseline, as by an app
// that has scanned before: what a process pays once for scanning at all (the code a scan first
// runs, the allocator's arenas and records for the scan's threads) then counts in the baseline,
// and the figures show what the tree itself takes; the line says "warmedUp".
// With --timing-only none of the benchmark's own measuring runs in the process (no memory sampler,
// no readings of memory before or after, no hand-back of freed memory for them, no census of the
// nodes): it scans, drops the builder as the volume actor does, prints the totals and the time, and
// frees the tree before it exits as the app frees a tree it replaced (IndexTreeRelease), for a
// caller that times the whole process and takes the memory figures from another run.

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <latch>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/memory/HeapStatistics.h"
#include "core/index/builder/ScanBuilder.h"
#include "core/volume/actor/VolumeActorConfiguration.h"
#include "core/index/tree/IndexTreeRelease.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "bench/BenchWorkFolder.h"
#include "bench/ProcessMemory.h"
#include "core/scanner/ParallelTreeWalk.h"
#include "core/scanner/Scanner.h"
#include "core/volume/actor/ScanBuilderPublication.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using bench::statusBytes;

struct Totals {
  std::int64_t entries = 0;
  std::int64_t directories = 0;
  std::int64_t allocatedBytes = 0;
  std::int64_t logicalBytes = 0;
  std::int64_t recordsWithoutMetadata = 0;
  std::int64_t snapshots = 0;
  double consumerCpuSeconds = 0;
  std::optional<ScanCompletion> completion;
};

// The largest readings while the sampler runs.
struct MemoryPeaks {
  std::int64_t heapBytes = 0;               // by the allocator's count
  std::int64_t anonymousResidentBytes = 0;  // RssAnon
};

// The most the heap held (by the allocator's count) and the most anonymous memory was resident
// while it runs, looked at every few milliseconds on a thread of its own: what the scan's peak is
// made of, apart from what the allocator keeps and from the program's code. Made before the
// baseline is read and returns once it took its first reading, so that what its own thread takes
// (its stack, and the heap arena its first allocation makes) counts there and not as the scan's.
class MemoryPeakSampler {
 public:
  MemoryPeakSampler() : thread_([this] { sample(); }) { firstReadingTaken_.wait(); }
  ~MemoryPeakSampler() { stop(); }
  MemoryPeakSampler(const MemoryPeakSampler&) = delete;
  MemoryPeakSampler& operator=(const MemoryPeakSampler&) = delete;

  // Stops sampling and answers the largest readings.
  MemoryPeaks stop() {
    stopping_.store(true);
    if (thread_.joinable()) {
      thread_.join();
    }
    return peaks_;
  }

 private:
  void sample() {
    takeReading();
    firstReadingTaken_.count_down();
    while (!stopping_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      takeReading();
    }
    takeReading();
  }

  void takeReading() {
    peaks_.heapBytes = std::max(peaks_.heapBytes, heapBytesInUse());
    peaks_.anonymousResidentBytes = std::max(peaks_.anonymousResidentBytes, statusBytes("RssAnon"));
  }

  std::atomic<bool> stopping_{false};
  std::latch firstReadingTaken_{1};
  MemoryPeaks peaks_;  // written by the sampling thread, read after it joined
  std::thread thread_;
};

// CPU time of the calling thread: the consumer's own work, apart from the scan's threads.
double threadCpuSeconds() {
  timespec time {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// What the nodes of a tree take by their own count: their storages, their children blocks, and how
// many of those blocks are wide (the rest keep their children as offsets from a base).
struct NodeCensus {
  std::uint64_t storageBytes = 0;
  std::uint64_t childrenBlockBytes = 0;
  std::uint64_t wideBlocks = 0;
};

NodeCensus nodeCensus(const IndexNode& root) {
  NodeCensus census;
  std::vector<IndexNodeView> pending{root};
  while (!pending.empty()) {
    const IndexNodeView node = pending.back();
    pending.pop_back();
    census.storageBytes += node.storage().allocatedBytes();
    census.childrenBlockBytes += node.children().allocatedBytes();
    census.wideBlocks += !node.children().empty() && !node.children().isNarrow() ? 1 : 0;
    for (const IndexNodeView child : node.children()) {
      pending.push_back(child);
    }
  }
  return census;
}

// How far ahead of the record inserted its path is loaded, as the volume actor's ledger does.
constexpr std::size_t kRecordsReadAhead = 4;

// `builder` is null when only the records are counted; else the finished tree is kept in `tree`.
void consume(ScanEventStream& stream, ScanBuilder* builder, Totals& totals,
             std::optional<ScanBuilder::FinalizedTree>& tree) {
  using Clock = std::chrono::steady_clock;
  auto lastSnapshot = Clock::now();
  ScanEventIterator iterator = stream.makeIterator();
  while (auto event = iterator.next()) {
    if (auto* records = std::get_if<std::vector<ScanRecord>>(&*event)) {
      for (std::size_t index = 0; index < records->size(); ++index) {
        if (builder != nullptr && index + kRecordsReadAhead < records->size()) {
          (*records)[index + kRecordsReadAhead].prefetchPath();
        }
        ScanRecord& record = (*records)[index];
        totals.entries += 1;
        totals.directories += record.kind == NodeKind::directory ? 1 : 0;
        totals.allocatedBytes += record.logicalSize();  // 0 for a further name of a linked file
        if (!record.metadata) {
          totals.recordsWithoutMetadata += 1;
        } else if (!record.allocatedSize()) {
          totals.logicalBytes += record.metadata->logicalSize.value_or(0);
        }
        if (builder != nullptr) {
          builder->insert(record.path, record.logicalSize(), record.mtime, record.kind, std::move(record.metadata),
                          record.hardlink, record.metadataCaptureDisposition, record.fileLinkMultiplicity(),
                          record.isInPreviousRecordsFolder());
        }
      }
    } else if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&*event);
               completions != nullptr && builder != nullptr) {
      for (const ScanDirectoryCompletion& completion : *completions) {
        builder->completeDirectory(completion.path, completion.filesystemIdentity);
      }
    } else if (const auto* completion = std::get_if<ScanCompletion>(&*event)) {
      totals.completion = *completion;
    }
    if (builder != nullptr && Clock::now() - lastSnapshot >= std::chrono::seconds(1)) {
      (void)ScanBuilderPublication::convert(*builder, false);
      totals.snapshots += 1;
      lastSnapshot = Clock::now();
    }
    iterator.recycle(std::move(*event));
  }
  if (builder != nullptr) {
    tree.emplace(ScanBuilderPublication::convert(*builder, true));
  }
  totals.consumerCpuSeconds = threadCpuSeconds();
}

// Scans `root` as the initial scan does, into `builder` (or only counting the records when null).
void scan(const std::string& root, const FilesystemMetadataCapturePolicy& policy, ScanBuilder* builder,
          Totals& totals, std::optional<ScanBuilder::FinalizedTree>& tree) {
  Scanner scanner(root, ExclusionRules{}, {}, std::nullopt, policy, 0);
  ScanEventStream stream = scanner.events(false);
  std::thread consumer([&] { consume(stream, builder, totals, tree); });
  consumer.join();
}

// Scans and drops a tree of 32 folders of 32 files, made for it and removed after.
void warmUp(const FilesystemMetadataCapturePolicy& policy) {
  const std::string folder = bench::makeWorkFolder("scan-warm-up");
  for (int folderIndex = 0; folderIndex < 32; ++folderIndex) {
    const std::filesystem::path subfolder = std::filesystem::path(folder) / ("folder-" + std::to_string(folderIndex));
    std::filesystem::create_directory(subfolder);
    for (int fileIndex = 0; fileIndex < 32; ++fileIndex) {
      std::ofstream(subfolder / ("warm-up-file-" + std::to_string(fileIndex))) << fileIndex;
    }
  }
  struct stat folderStat {};
  if (lstat(folder.c_str(), &folderStat) == 0) {
    ScanBuilder builder(folder, std::nullopt, nullptr, HardlinkID::fromStat(folderStat), policy);
    Totals totals;
    std::optional<ScanBuilder::FinalizedTree> tree;
    scan(folder, policy, &builder, totals, tree);
  }
  std::filesystem::remove_all(folder);
}

// What one run was asked to do.
struct Options {
  std::string root;
  FilesystemMetadataCapturePolicy policy = VolumeActorConfiguration{}.filesystemMetadataCapturePolicy;  // the app's
  bool buildsTree = true;
  bool warmsUp = false;
  bool measuresMemory = true;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: scan_benchmark ROOT [--metadata disabled|unbounded|bounded:N] [--records-only]"
                 " [--warm-up] [--timing-only]\n";
    return std::nullopt;
  }
  Options options{.root = argv[1]};
  for (int index = 2; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--records-only") {
      options.buildsTree = false;
    } else if (argument == "--warm-up") {
      options.warmsUp = true;
    } else if (argument == "--timing-only") {
      options.measuresMemory = false;
    } else if (argument == "--metadata" && index + 1 < argc && std::string_view(argv[index + 1]) == "unbounded") {
      options.policy = FilesystemMetadataCapturePolicy::unbounded();
      index += 1;
    } else if (argument == "--metadata" && index + 1 < argc && std::string_view(argv[index + 1]) == "disabled") {
      options.policy = FilesystemMetadataCapturePolicy::disabled();
      index += 1;
    } else if (argument == "--metadata" && index + 1 < argc && std::string_view(argv[index + 1]).starts_with("bounded:")) {
      options.policy = FilesystemMetadataCapturePolicy::bounded(std::atoll(argv[index + 1] + std::strlen("bounded:")));
      index += 1;
    } else {
      std::cerr << "scan_benchmark: unknown argument " << argument << "\n";
      return std::nullopt;
    }
  }
  return options;
}

// The scan's totals and time, as every run reports them.
nlohmann::json totalsLine(const Options& options, const Totals& totals, double seconds) {
  const FilesystemMetadataCapturePolicy& policy = options.policy;
  nlohmann::json line{
      {"metadata", policy.type == FilesystemMetadataCapturePolicy::Type::bounded
                       ? "bounded:" + std::to_string(policy.maximumItems)
                       : std::string(rawValue(policy.type))},
      {"entries", totals.entries},
      {"directories", totals.directories},
      {"allocatedBytes", totals.allocatedBytes},
      {"seconds", seconds},
      {"consumerCpuSeconds", totals.consumerCpuSeconds},
      {"buildsTree", options.buildsTree},
      {"snapshots", totals.snapshots},
  };
  writeFileName(line, "root", options.root);
  if (totals.recordsWithoutMetadata == 0) {
    line["logicalBytes"] = totals.logicalBytes;
  }
  const bool completed = totals.completion && totals.completion->kind == ScanCompletion::Kind::completed;
  line["completed"] = completed;
  if (options.warmsUp) {
    line["warmedUp"] = true;
  }
  if (totals.completion && !completed) {
    line["failure"] = totals.completion->reason;
  }
  return line;
}

// Prints the line; the exit status says whether the scan completed.
int report(const nlohmann::json& line) {
  std::cout << jsonText(line) << std::endl;
  return line["completed"].get<bool>() ? 0 : 1;
}

// Scans as the initial scan does, building the tree unless only the records are counted, and
// answers the seconds it took; the builder is left to the caller.
double timedScan(const Options& options, const struct stat& rootStat, std::optional<ScanBuilder>& builder,
                 Totals& totals, std::optional<ScanBuilder::FinalizedTree>& tree) {
  const auto start = std::chrono::steady_clock::now();
  if (options.buildsTree) {
    builder.emplace(options.root, std::nullopt, nullptr, HardlinkID::fromStat(rootStat), options.policy);
  }
  scan(options.root, options.policy, builder ? &*builder : nullptr, totals, tree);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The scan alone. The tree is freed after the line is out, as the app frees a tree it replaced:
// the process is timed whole, so the time it takes counts.
int timeScan(const Options& options, const struct stat& rootStat) {
  Totals totals;
  std::optional<ScanBuilder::FinalizedTree> tree;
  std::optional<ScanBuilder> builder;
  const double seconds = timedScan(options, rootStat, builder, totals, tree);
  builder.reset();
  returnThreadCachedBlocks();
  const int status = report(totalsLine(options, totals, seconds));
  if (tree) {
    IndexNode root = std::move(tree->root);
    tree.reset();  // the metadata store, which refers to the root's storages, goes first
    IndexTreeRelease::release(std::move(root), ComputeExecutor::shared());
  }
  return status;
}

// The scan with its memory measured around it.
int measureScan(const Options& options, const struct stat& rootStat) {
  MemoryPeakSampler memoryPeaks;
  returnThreadCachedBlocks();  // measured as the finished tree is, with nothing freed kept aside
  returnFreeHeapMemory();
  const std::int64_t baselineBytes = statusBytes("VmRSS");
  const std::int64_t baselineAnonymousBytes = statusBytes("RssAnon");
  const std::int64_t baselineHeapBytes = heapBytesInUse();
  Totals totals;
  std::optional<ScanBuilder::FinalizedTree> tree;
  std::optional<ScanBuilder> builder;
  const double seconds = timedScan(options, rootStat, builder, totals, tree);
  const std::int64_t peakBytes = statusBytes("VmHWM");
  const MemoryPeaks peaks = memoryPeaks.stop();
  const std::int64_t peakHeapBytes = peaks.heapBytes - baselineHeapBytes;
  const std::int64_t peakAnonymousBytes = peaks.anonymousResidentBytes - baselineAnonymousBytes;
  builder.reset();  // what is left is the finished tree and its metadata store
  returnThreadCachedBlocks();
  const std::int64_t finishedBytes = heapBytesInUse() - baselineHeapBytes;
  returnFreeHeapMemory();
  const std::int64_t finishedResidentBytes = statusBytes("VmRSS") - baselineBytes;
  const std::int64_t finishedAnonymousBytes = statusBytes("RssAnon") - baselineAnonymousBytes;

  const auto perEntry = [&totals](auto bytes) {
    return totals.entries > 0 ? static_cast<double>(bytes) / static_cast<double>(totals.entries) : 0.0;
  };
  nlohmann::json line = totalsLine(options, totals, seconds);
  line.update({
      {"peakMemoryBytes", peakBytes},
      {"baselineMemoryBytes", baselineBytes},
      {"bytesPerEntry", perEntry(peakBytes - baselineBytes)},
      {"peakHeapBytes", peakHeapBytes},
      {"peakHeapBytesPerEntry", perEntry(peakHeapBytes)},
      {"peakAnonymousResidentBytes", peakAnonymousBytes},
      {"peakAnonymousResidentBytesPerEntry", perEntry(peakAnonymousBytes)},
  });
  if (tree) {
    line["finishedTreeBytes"] = finishedBytes;
    line["finishedBytesPerEntry"] = perEntry(finishedBytes);
    line["finishedResidentBytes"] = finishedResidentBytes;
    line["finishedResidentBytesPerEntry"] = perEntry(finishedResidentBytes);
    line["finishedAnonymousResidentBytes"] = finishedAnonymousBytes;
    line["finishedAnonymousResidentBytesPerEntry"] = perEntry(finishedAnonymousBytes);
    const NodeCensus census = nodeCensus(tree->root);
    line["finishedNodeBytesPerEntry"] = perEntry(census.storageBytes + census.childrenBlockBytes);
    line["finishedStorageBytesPerEntry"] = perEntry(census.storageBytes);
    line["finishedChildrenBlockBytesPerEntry"] = perEntry(census.childrenBlockBytes);
    line["wideChildrenBlocks"] = census.wideBlocks;
  }
  return report(line);
}

int run(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    return 2;
  }
  struct stat rootStat {};
  if (lstat(options->root.c_str(), &rootStat) != 0) {
    std::cerr << "scan_benchmark: cannot read " << options->root << "\n";
    return 1;
  }
  if (options->warmsUp) {
    warmUp(options->policy);
  }
  return options->measuresMemory ? measureScan(*options, rootStat) : timeScan(*options, rootStat);
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  quorrel::ParallelTreeWalk::reserveDescriptorsForWalks();  // while the process has one thread
  return quorrel::run(argc, argv);
}
