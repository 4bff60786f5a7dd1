#include "core/index/tree/IndexTreeRelease.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/UsableCoreCount.h"

namespace quorrel {
namespace {

// So many subtrees for each core that, freed largest first, the threads end close together.
constexpr std::int64_t kSubtreesPerCore = 8;

// Another holder for each folder below `root` whose subtree holds at most `largestFiles` files
// and whose parent's more: together they hold everything but those parents and their files.
// Largest first.
std::vector<IndexNode> subtreesOfAtMost(IndexNodeView root, std::int64_t largestFiles) {
  std::vector<IndexNode> subtrees;
  std::vector<IndexNodeView> larger{root};
  while (!larger.empty()) {
    const IndexNodeView folder = larger.back();
    larger.pop_back();
    for (const IndexNodeView child : folder.children()) {
      if (child.children().empty()) {
        continue;  // freed with its folder
      }
      if (child.fileCount() > largestFiles) {
        larger.push_back(child);
      } else {
        subtrees.emplace_back(child);
      }
    }
  }
  std::ranges::sort(subtrees, [](const IndexNode& left, const IndexNode& right) {
    return left.fileCount() > right.fileCount();
  });
  return subtrees;
}

}  // namespace

void IndexTreeRelease::release(IndexNode root, ComputeExecutor& executor) {
  // A root held elsewhere frees nothing now, and a small tree is not worth waking threads for.
  const auto cores = static_cast<std::int64_t>(usableCoreCount());
  if (cores < 2 || root.fileCount() < kSmallestSharedTreeFiles || !root.storage().isUniquelyReferenced()) {
    return;  // `root` goes here
  }
  std::vector<IndexNode> subtrees = subtreesOfAtMost(root, root.fileCount() / (kSubtreesPerCore * cores));
  { const IndexNode top = std::move(root); }  // frees the folders above the subtrees, each still held here
  executor.parallelFor(subtrees.size(), [&subtrees](std::size_t index) {
    const IndexNode subtree = std::move(subtrees[index]);
  });
}

}  // namespace quorrel
