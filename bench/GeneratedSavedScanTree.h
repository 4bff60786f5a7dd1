/*
 * Builds a synthetic directory tree in memory, without touching a disk, for benchmarks that need
 * an index of a chosen size. It is assembled from the leaves up, because a folder's size and file
 * count are summed from its finished children.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeChildren.h"

namespace quorrel::bench {

inline constexpr std::int64_t generatedTreeTopFolders = 100;
inline constexpr std::int64_t generatedTreeSubfoldersEach = 20;

// The width is a minimum: 7 at width 3 gives "007", while a longer number is printed whole. Text
// beyond 63 characters is cut.
inline std::string numbered(const char* prefix, std::int64_t number, int width, const char* suffix = "") {
  char text[64];
  std::snprintf(text, sizeof(text), "%s%0*lld%s", prefix, width, static_cast<long long>(number), suffix);
  return text;
}

// Expects children already in order, as nothing here sorts them; the zero-padded numbers provide
// that.
inline IndexNode folder(std::string name, std::vector<IndexNode> children, Timestamp mtime) {
  std::int64_t size = 0;
  std::uint64_t count = 0;
  for (const IndexNode& child : children) {
    size += child.size();
    count += static_cast<std::uint64_t>(child.fileCount());
  }
  IndexNodeStorage::Fields fields{name, size, mtime,
                                  PackedNodeKindAndFileCount::make(NodeKind::directory, false, count), 0, 0};
  return IndexNode::fromParts(std::move(fields), IndexNodeChildren::fromSortedNodes(children));
}

// root / dir-NNN / sub-NN / file-NNNNNNN.dat: 100 folders of 20 folders of files, `nodeCount` in
// all, with sizes up to 1 MB and modification dates with nanoseconds, as a real disk has them.
// The default 64 MiB of a saved scan holds a little over 400,000 of its items.
inline IndexNode generatedTree(std::int64_t nodeCount) {
  constexpr std::int64_t topFolders = generatedTreeTopFolders;
  constexpr std::int64_t subfoldersEach = generatedTreeSubfoldersEach;
  // The fixed seed gives each run of the same build the same sizes and dates.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> size(0, 1'000'000);
  std::uniform_int_distribution<std::int64_t> nanoseconds(1'600'000'000'000'000'000, 1'750'000'000'000'000'000);
  const auto date = [&] { return Timestamp(std::chrono::nanoseconds(nanoseconds(random))); };
  const std::int64_t folders = topFolders * subfoldersEach;
  // The root and the 2,100 folders count towards nodeCount, so 400,000 leaves 397,899 files. A
  // nodeCount under 2,101 still yields all the folders, with no files.
  const std::int64_t files = std::max<std::int64_t>(nodeCount - 1 - topFolders - folders, 0);
  std::int64_t fileNumber = 0;
  std::vector<IndexNode> top;
  for (std::int64_t t = 0; t < topFolders; ++t) {
    std::vector<IndexNode> subfolders;
    for (std::int64_t s = 0; s < subfoldersEach; ++s) {
      const std::int64_t index = t * subfoldersEach + s;
      // Spreads the remainder over the first subfolders: 397,899 files over 2,000 give 198 each,
      // and the first 1,899 take one more.
      const std::int64_t count = files / folders + (index < files % folders ? 1 : 0);
      std::vector<IndexNode> leaves;
      leaves.reserve(static_cast<std::size_t>(count));
      for (std::int64_t f = 0; f < count; ++f) {
        leaves.emplace_back(numbered("file-", fileNumber++, 7, ".dat"), size(random), date(), NodeKind::file,
                            std::nullopt);
      }
      subfolders.push_back(folder(numbered("sub-", s, 2), std::move(leaves), date()));
    }
    top.push_back(folder(numbered("dir-", t, 3), std::move(subfolders), date()));
  }
  return folder("/bench/generated-root", std::move(top), date());
}

}  // namespace quorrel::bench
