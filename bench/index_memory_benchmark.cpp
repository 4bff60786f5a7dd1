// Memory per node of an index tree and the cost of a copy-on-write edit.
//
// Builds, in memory, a tree of one million nodes shaped like the generated benchmark tree
// (bench trees from make-tree, shape "mixed": directories of 2 to 12 entries, one in ten up to
// 40, each hung under a random earlier directory; names mixing short and long words with a
// running number and an extension), measures what the process pays for it (by the allocator's
// count and by resident memory, per node, each taken once what is not in use was handed back as
// when a scan ends), and times an edit of a file ten levels down while the previous version stays
// alive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/memory/HeapStatistics.h"
#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodePathMutation.h"
#include "core/index/tree/IndexNodeStorageAllocator.h"
#include "platform/memory/MallocGoodSize.h"
#include "platform/memory/PrefaultedChunkSource.h"
#include "bench/BenchmarkSummary.h"
#include "bench/ProcessMemory.h"

namespace quorrel {
namespace {

constexpr std::size_t kNodeCount = 1'000'000;
constexpr std::size_t kEditDepth = 10;

struct ShapeDirectory {
  std::string name;
  std::size_t parent = 0;
  std::vector<std::string> files;
  std::vector<std::size_t> subdirectories;
};

std::vector<ShapeDirectory> generateShape() {
  const char* words[] = {"data", "cache", "build", "node_modules", "src", "lib", "assets", "photos",
                         "Library", "Application Support", "r\xC3\xA9sum\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                         "very-long-component-name-for-pool", "x", "tmp"};
  const char* extensions[] = {".txt", ".jpg", ".mp4", ".o", ".so", ".json", ".py", ".cpp", ".zip", ".dmg", ""};
  std::mt19937_64 random(1);
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  std::vector<ShapeDirectory> directories(1);
  directories[0].name = "/bench-root";
  std::size_t nodes = 1;
  std::size_t files = 0;
  while (nodes < kNodeCount) {
    const std::size_t parent = pick(directories.size());
    ShapeDirectory directory;
    directory.name = std::string(words[pick(std::size(words))]) + "-" + std::to_string(directories.size());
    directory.parent = parent;
    directories[parent].subdirectories.push_back(directories.size());
    ++nodes;
    const std::size_t most = pick(10) == 0 ? 40 : 12;
    const std::size_t entries = 2 + pick(most - 1);
    for (std::size_t entry = 0; entry < entries && nodes < kNodeCount; ++entry, ++nodes, ++files) {
      directory.files.push_back(std::string(words[pick(std::size(words))]) + std::to_string(files) +
                                extensions[pick(std::size(extensions))]);
    }
    directories.push_back(std::move(directory));
  }
  return directories;
}

// Bottom-up, as the scan builder seals finished directories: every children block is made once,
// sized for its entries. Later directories never hang above earlier ones, so a reverse walk
// finds every subdirectory built.
IndexNode buildTree(const std::vector<ShapeDirectory>& shape) {
  const Timestamp mtime(std::chrono::seconds(1'700'000'000));
  std::unordered_map<std::size_t, IndexNode> built;  // finished directories not yet placed
  std::uint64_t inode = 1;
  for (std::size_t index = shape.size(); index-- > 0;) {
    const ShapeDirectory& directory = shape[index];
    std::vector<IndexNode> children;
    children.reserve(directory.files.size() + directory.subdirectories.size());
    std::int64_t size = 0;
    std::uint64_t fileCount = 0;
    for (const std::string& name : directory.files) {
      children.emplace_back(name, 4096, mtime, NodeKind::file, HardlinkID{2049, ++inode});
    }
    for (const std::size_t subdirectory : directory.subdirectories) {
      const auto finished = built.find(subdirectory);
      children.push_back(std::move(finished->second));
      built.erase(finished);
    }
    for (const IndexNode& child : children) {
      size += child.size();
      fileCount += static_cast<std::uint64_t>(child.fileCount());
    }
    IndexNodeStorage::Fields fields{directory.name, size, mtime,
                                    PackedNodeKindAndFileCount::make(NodeKind::directory, true, fileCount), 2049,
                                    ++inode};
    built.emplace(index, IndexNode::fromParts(std::move(fields), IndexNodeChildren::fromNodes(std::move(children))));
  }
  return std::move(built.at(0));
}

// Hands back what is held but not in use, as a finished scan does: the blocks this thread freed,
// the heap's free pages, and (once no burst of demand is open) the block allocators' chunk made
// ready ahead and the unused end of the current one, which their count would otherwise include.
void settleMemory() {
  PrefaultedChunkSource::shared().beginBurst().end();
  returnThreadCachedBlocks();
  returnFreeHeapMemory();
}

struct TreeCensus {
  std::uint64_t nodes = 0;
  std::uint64_t storageBytes = 0;   // the node storages' blocks, names included
  std::uint64_t childrenBytes = 0;  // the children blocks, in the layout each one has
};

TreeCensus census(const IndexNode& root) {
  TreeCensus counted;
  std::vector<IndexNodeView> pending{root};
  while (!pending.empty()) {
    const IndexNodeView node = pending.back();
    pending.pop_back();
    ++counted.nodes;
    counted.storageBytes += node.storage().allocatedBytes();
    counted.childrenBytes += node.children().allocatedBytes();
    for (const IndexNodeView child : node.children()) {
      pending.push_back(child);
    }
  }
  return counted;
}

// The components of a file exactly `depth` levels below the root, if the tree has one.
std::optional<std::vector<std::string>> pathOfFileAtDepth(const IndexNode& root, std::size_t depth) {
  struct Step {
    IndexNodeView node;
    std::vector<std::string> components;
  };
  std::vector<Step> pending{{root, {}}};
  while (!pending.empty()) {
    Step step = std::move(pending.back());
    pending.pop_back();
    for (const IndexNodeView child : step.node.children()) {
      std::vector<std::string> components = step.components;
      components.push_back(std::string(child.name()));
      if (components.size() == depth && child.kind() == NodeKind::file) {
        return components;
      }
      if (components.size() < depth && child.kind() == NodeKind::directory) {
        pending.push_back({child, std::move(components)});
      }
    }
  }
  return std::nullopt;
}

struct BuiltTree {
  std::vector<ShapeDirectory> shape = generateShape();
  IndexNode root = IndexNode("unbuilt", 0, Timestamp{}, NodeKind::directory, std::nullopt);
};

BuiltTree& tree() {
  static BuiltTree* built = new BuiltTree;
  return *built;
}

void BM_BuildMillionNodeTree(benchmark::State& state) {
  BuiltTree& built = tree();
  for (auto _ : state) {
    built.root = IndexNode("unbuilt", 0, Timestamp{}, NodeKind::directory, std::nullopt);
    settleMemory();
    const std::int64_t heapBefore = heapBytesInUse();
    const std::int64_t residentBefore = bench::statusBytes("VmRSS");
    IndexNode fresh = buildTree(built.shape);
    state.PauseTiming();
    settleMemory();
    const std::int64_t heapAfter = heapBytesInUse();
    const std::int64_t residentAfter = bench::statusBytes("VmRSS");
    const TreeCensus counted = census(fresh);
    built.root = std::move(fresh);
    const double nodes = static_cast<double>(counted.nodes);
    const double growth = static_cast<double>(heapAfter - heapBefore);
    const double storages = static_cast<double>(counted.storageBytes);
    state.counters["nodes"] = nodes;
    state.counters["bytes_per_node"] = growth / nodes;
    state.counters["storage_bytes_per_node"] = storages / nodes;
    state.counters["children_bytes_per_node"] = static_cast<double>(counted.childrenBytes) / nodes;
    const double residentGrowth = static_cast<double>(residentAfter - residentBefore);
    state.counters["resident_bytes_per_node"] = residentGrowth / nodes;
    std::printf("index tree: %.0f nodes, %.1f bytes per node (%.1f in node storages with their names), %.1f by resident memory\n",
                nodes, growth / nodes, storages / nodes, residentGrowth / nodes);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildMillionNodeTree)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CopyOnWriteEditAtDepthTen(benchmark::State& state) {
  BuiltTree& built = tree();
  if (built.root.fileCount() == 0) {
    built.root = buildTree(built.shape);
  }
  const auto components = pathOfFileAtDepth(built.root, kEditDepth);
  if (!components) {
    state.SkipWithError("the generated tree has no file ten levels down");
    return;
  }
  std::int64_t size = 1;
  const std::int64_t storagesBefore = IndexNodeStorageAllocator::liveBlockCount();
  std::int64_t copied = 0;
  for (auto _ : state) {
    const IndexNodePathMutation::Insertion edit{*components, 0, ++size, Timestamp{}, NodeKind::file, std::nullopt,
                                                nullptr};
    IndexNodePathMutationResult result = IndexNodePathMutation::insert(edit, built.root, std::nullopt, nullptr);
    copied = IndexNodeStorageAllocator::liveBlockCount() - storagesBefore;
    benchmark::DoNotOptimize(result.root);
  }
  state.counters["storages_copied"] = static_cast<double>(copied);
}
BENCHMARK(BM_CopyOnWriteEditAtDepthTen);

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::bench::runBenchmarksWithSummary(argc, argv, "index_memory"); }
