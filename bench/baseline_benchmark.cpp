// Writes a generated scan of 1,000,000 items with item metadata as a starting-scan file, reads it
// back whole ("decode") and as the starting-scan loader reads it, the tree with its item records
// checked but not kept ("decodeTreeOnly"), and compares it with an edited copy of the tree; prints
// one JSON line of figures:
//   baseline_benchmark [--nodes N] [--runs R]
// Each step runs R times (3 by default) and reports its fastest run, wall time beside the
// processor time of that run: the machine is shared, and the wall time also counts the time others
// held the processors. Beside them, the page faults of that run: on a virtual machine a fault of a
// 4 KiB page first touched can cost more than the reading itself. The file's size is reported per
// item.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "core/documents/baseline/BaselineCodec.h"
#include "core/documents/growth/GrowthDiff.h"
#include "core/index/tree/IndexNodeChildren.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kTopFolders = 100;
constexpr std::int64_t kSubfoldersEach = 20;
constexpr double kGoalSeconds = 0.5;

double processorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long minorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Timing {
  double seconds = 1e9;
  double processorSeconds = 0;
  long pageFaults = 0;
};

// The fastest of `runs` runs of `work`; `prepare` runs untimed before each (to free what the
// previous run made).
Timing fastest(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  Timing best;
  for (int run = 0; run < runs; ++run) {
    prepare();
    const long faultsBefore = minorPageFaults();
    const double processorStart = processorSeconds();
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (seconds < best.seconds) {
      best = {seconds, processorSeconds() - processorStart, minorPageFaults() - faultsBefore};
    }
  }
  return best;
}

nlohmann::json figures(const Timing& timing) {
  return {{"seconds", timing.seconds},
          {"processorSeconds", timing.processorSeconds},
          {"pageFaults", timing.pageFaults},
          {"goalMet", timing.seconds <= kGoalSeconds}};
}

std::string numbered(const char* prefix, std::int64_t number, int width, const char* suffix = "") {
  char text[64];
  std::snprintf(text, sizeof(text), "%s%0*lld%s", prefix, width, static_cast<long long>(number), suffix);
  return text;
}

IndexNode folder(std::string name, std::vector<IndexNode> children) {
  std::int64_t size = 0;
  std::uint64_t count = 0;
  for (const IndexNode& child : children) {
    size += child.size();
    count += static_cast<std::uint64_t>(child.fileCount());
  }
  IndexNodeStorage::Fields fields{name, size, Timestamp{},
                                  PackedNodeKindAndFileCount::make(NodeKind::directory, false, count), 0, 0};
  return IndexNode::fromParts(std::move(fields), IndexNodeChildren::fromSortedNodes(children));
}

// root / dir-NNN / sub-NN / file-NNNNNNN.dat, `nodeCount` items in all, sizes up to 1 MB. The
// edited copy, for the comparison, lacks dir-000, grew every fifth subfolder's files by 1,000
// bytes and has a new folder dir-new of 1,000 files.
IndexNode generatedTree(std::int64_t nodeCount, bool edited) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> size(0, 1'000'000);
  const std::int64_t folders = kTopFolders * kSubfoldersEach;
  const std::int64_t files = std::max<std::int64_t>(nodeCount - 1 - kTopFolders - folders, 0);
  std::int64_t fileNumber = 0;
  std::vector<IndexNode> top;
  for (std::int64_t t = 0; t < kTopFolders; ++t) {
    std::vector<IndexNode> subfolders;
    for (std::int64_t s = 0; s < kSubfoldersEach; ++s) {
      const std::int64_t index = t * kSubfoldersEach + s;
      const std::int64_t count = files / folders + (index < files % folders ? 1 : 0);
      const std::int64_t growth = edited && s % 5 == 0 ? 1000 : 0;
      std::vector<IndexNode> leaves;
      leaves.reserve(static_cast<std::size_t>(count));
      for (std::int64_t f = 0; f < count; ++f) {
        leaves.emplace_back(numbered("file-", fileNumber++, 7, ".dat"), size(random) + growth, Timestamp{},
                            NodeKind::file, std::nullopt);
      }
      subfolders.push_back(folder(numbered("sub-", s, 2), std::move(leaves)));
    }
    if (!edited || t != 0) {
      top.push_back(folder(numbered("dir-", t, 3), std::move(subfolders)));
    }
  }
  if (edited) {
    std::vector<IndexNode> added;
    for (std::int64_t f = 0; f < 1000; ++f) {
      added.emplace_back(numbered("new-", f, 4), 4096, Timestamp{}, NodeKind::file, std::nullopt);
    }
    top.push_back(folder("dir-new", std::move(added)));
  }
  return folder("/bench/generated-root", std::move(top));
}

// A record for every item, as a scan with unbounded capture makes them: device and inode, sizes,
// dates, link count, permissions; every hundredth file a hard link of its neighbour.
FilesystemMetadataSnapshot metadataFor(const IndexNode& root) {
  FilesystemMetadataSnapshot snapshot;
  snapshot.rootIdentity = std::make_shared<const FilesystemRootIdentity>("device:2049|root-inode:2");
  snapshot.coverage.policy = FilesystemMetadataCapturePolicy::unbounded();
  FilesystemMetadataTable& table = snapshot.table.mutate();
  std::uint64_t inode = 100;
  std::uint64_t itemNumber = 0;
  const std::function<void(IndexNodeView)> visit = [&](IndexNodeView node) {
    itemNumber += 1;
    const bool hardLink = node.kind() != NodeKind::directory && itemNumber % 100 == 0;
    if (!hardLink) {
      inode += 1;
    }
    auto record = std::make_shared<FilesystemItemMetadata>();
    record->identity = {snapshot.rootIdentity, 2049, inode, std::nullopt, std::nullopt, 0};
    record->logicalSize = node.size();
    record->creationDate = Timestamp(std::chrono::seconds(1'700'000'000 + static_cast<std::int64_t>(inode)));
    record->accessDate = Timestamp(std::chrono::seconds(1'760'000'000));
    record->linkCount = 1;
    record->permissions = 0644;
    record->completeness = FilesystemMetadataCompleteness::complete;
    table.bind(node.storage(), record);
    for (const IndexNodeView child : node.children()) {
      visit(child);
    }
  };
  visit(root);
  snapshot.coverage.observationCount = static_cast<std::int64_t>(table.bindingCount());
  return snapshot;
}

int run(int argc, char** argv) {
  std::int64_t nodeCount = 1'000'000;
  int runs = 3;
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string_view option = argv[index];
    if (option == "--nodes") {
      nodeCount = std::stoll(argv[index + 1]);
    } else if (option == "--runs") {
      runs = std::max(1, std::stoi(argv[index + 1]));
    } else {
      std::cerr << "usage: baseline_benchmark [--nodes N] [--runs R]\n";
      return 2;
    }
  }
  const IndexNode tree = generatedTree(nodeCount, false);
  const IndexNode current = generatedTree(nodeCount, true);
  const FilesystemMetadataSnapshot metadata = metadataFor(tree);
  const auto nodes = static_cast<std::int64_t>(metadata.table->bindingCount());
  const Timestamp created(std::chrono::seconds(1'765'000'000));

  std::string bytes;
  const Timing encode = fastest(runs, [&] { bytes = std::string(); }, [&] {
    auto encoded = BaselineCodec::encode(tree, "a3f1c2d4e5b6a7980102030405060708", created, "1.0", metadata);
    bytes = encoded ? std::move(*encoded) : std::string();
  });
  std::optional<BaselineDocument> document;
  const Timing decode = fastest(runs, [&] { document.reset(); }, [&] {
    auto decoded = BaselineCodec::decode(bytes);
    if (decoded) {
      document = std::move(*decoded);
    }
  });
  // What the app's starting-scan loader asks for: the tree, with the records checked, not kept.
  std::optional<BaselineDocument> treeOnly;
  const Timing decodeTree = fastest(runs, [&] { treeOnly.reset(); }, [&] {
    auto decoded = BaselineCodec::decode(bytes, BaselineCodec::ItemRecords::checkedOnly);
    if (decoded) {
      treeOnly = std::move(*decoded);
    }
  });
  nlohmann::json line;
  if (!document || !treeOnly || !(treeOnly->root == document->root)) {
    line["error"] = "the file did not read back";
    std::cout << jsonText(line) << std::endl;
    return 1;
  }
  GrowthNode diff;
  GrowthDiff::Entries entries;
  const Timing compare = fastest(runs, [&] { diff = {}; entries = {}; }, [&] {
    diff = GrowthDiff::diff(document->root, current);
    entries = GrowthDiff::entries(diff, "/bench/generated-root", 25);
  });

  line["nodes"] = nodes;
  line["fileBytes"] = bytes.size();
  line["fileBytesPerNode"] = static_cast<double>(bytes.size()) / static_cast<double>(nodes);
  line["metadataRecordsRead"] = document->metadata.metadataByKey.size();
  line["encode"] = figures(encode);
  line["decode"] = figures(decode);
  line["decodeTreeOnly"] = figures(decodeTree);
  line["diffAndEntries"] = figures(compare);
  line["growers"] = entries.growers.size();
  line["shrinkers"] = entries.shrinkers.size();
  line["rootDelta"] = diff.delta();
  line["goalSeconds"] = kGoalSeconds;
  line["goalMet"] = encode.seconds <= kGoalSeconds && decode.seconds <= kGoalSeconds && compare.seconds <= kGoalSeconds;
  std::cout << jsonText(line) << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
