/*
 * Builds a repeatable random folder tree in two passes. The first pass draws names, sizes, dates
 * and parents from one seeded generator into a flat list, where folders refer to each other by
 * index. The second walks that list backwards and turns each entry into a node that takes over its
 * finished subfolders. This works because a folder's parent always has a lower index than the
 * folder itself.
 */
#include "tools/treemap-png/SyntheticTree.h"

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorrel {

namespace {

struct ShapeFile {
  std::string name;
  std::int64_t size;
  std::int64_t mtimeSeconds;
};

// The subfolders are indexes into the list of folders, each greater than this folder's own index.
struct ShapeFolder {
  std::string name;
  std::vector<ShapeFile> files;
  std::vector<std::size_t> subfolders;
};

std::vector<ShapeFolder> generateShape(std::uint64_t seed, std::size_t nodeCount) {
  const char* words[] = {"data", "cache", "build", "node_modules", "src", "lib", "assets", "photos", "Library",
                         "Application Support", "r\xC3\xA9sum\xC3\xA9", "very-long-component-name-for-pool", "x", "tmp"};
  const char* extensions[] = {".txt", ".jpg", ".mp4", ".o", ".so", ".json", ".py", ".cpp",
                              ".zip", ".mp3", ".pdf", ".gguf", ""};
  std::mt19937_64 random(seed);
  std::lognormal_distribution<double> fileSize(10, 2.5);
  // The count must not be zero, since it is the divisor; the result lies in 0 to count - 1.
  const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
  std::vector<ShapeFolder> folders(1);
  folders[0].name = "synthetic";
  // The root counts as a node, so a node count of 0 or 1 gives the root alone.
  std::size_t nodes = 1;
  std::size_t fileNumber = 0;
  while (nodes < nodeCount) {
    const std::size_t parent = pick(folders.size());
    ShapeFolder folder;
    folder.name = std::string(words[pick(std::size(words))]) + "-" + std::to_string(folders.size());
    // The new folder's index is the list's size before it is appended at the end of this round.
    folders[parent].subfolders.push_back(folders.size());
    ++nodes;
    const std::size_t most = pick(10) == 0 ? 40 : 12;
    // With most at 12 this is 2 + (0 to 10), so 2 to 12 entries; with 40 it is 2 to 40.
    const std::size_t entries = 2 + pick(most - 1);
    // The node limit is checked here too, so the last folder may end up with fewer entries, or
    // none.
    for (std::size_t entry = 0; entry < entries && nodes < nodeCount; ++entry, ++nodes, ++fileNumber) {
      folder.files.push_back({std::string(words[pick(std::size(words))]) + std::to_string(fileNumber) +
                                  extensions[pick(std::size(extensions))],
                              static_cast<std::int64_t>(std::min(fileSize(random), 1e12)),
                              1'500'000'000 + static_cast<std::int64_t>(pick(300'000'000))});
    }
    folders.push_back(std::move(folder));
  }
  return folders;
}

}  // namespace

IndexNode makeSyntheticTree(std::uint64_t seed, std::size_t nodeCount) {
  const std::vector<ShapeFolder> shape = generateShape(seed, nodeCount);
  const Timestamp folderDate(std::chrono::seconds(1'700'000'000));
  // Bottom up: later folders never hang above earlier ones, so a reverse walk finds every
  // subfolder finished.
  std::unordered_map<std::size_t, IndexNode> finished;
  // The index is unsigned, so it is tested before it is decremented; the body sees size - 1 down
  // to 0.
  for (std::size_t index = shape.size(); index-- > 0;) {
    const ShapeFolder& folder = shape[index];
    std::vector<IndexNode> children;
    children.reserve(folder.files.size() + folder.subfolders.size());
    for (const ShapeFile& file : folder.files) {
      children.emplace_back(file.name, file.size, Timestamp(std::chrono::seconds(file.mtimeSeconds)),
                            NodeKind::file, std::nullopt);
    }
    for (const std::size_t subfolder : folder.subfolders) {
      const auto found = finished.find(subfolder);
      children.push_back(std::move(found->second));
      // The entry is now a moved-from node; the map keeps only folders still waiting for their
      // parent.
      finished.erase(found);
    }
    IndexNode node(folder.name, 0, folderDate, NodeKind::directory,
                   std::nullopt);
    for (IndexNode& child : children) {
      node.addChild(std::move(child));
    }
    finished.emplace(index, std::move(node));
  }
  // Index 0 is handled last and has no parent, so it is the one entry left. Without the move the
  // whole tree would be copied.
  return std::move(finished.at(0));
}

}  // namespace quorrel
