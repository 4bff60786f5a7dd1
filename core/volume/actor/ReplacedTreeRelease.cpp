#include "core/volume/actor/ReplacedTreeRelease.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/index/tree/IndexNodeChildren.h"
#include "core/index/tree/IndexTreeRelease.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {

void ReplacedTreeRelease::release(IndexNode root) {
  // A root someone else still holds frees nothing now, but may free the whole tree if they let go
  // first; that could be any size, so it is a worker's.
  if (root.storage().isUniquelyReferenced() && freesAtMost(root, kInlineBudget)) {
    return;  // `root` goes here
  }
  ComputeExecutor::shared().post([root = std::optional(std::move(root))]() mutable {
    IndexTreeRelease::release(*std::move(root), ComputeExecutor::shared());
  });
}

bool ReplacedTreeRelease::freesAtMost(const IndexNode& root, std::size_t budget) {
  // Only a storage with one holder can be freed, and only when that holder is.
  if (!root.storage().isUniquelyReferenced()) {
    return true;
  }
  std::vector<IndexNodeView> freed{root};
  for (std::size_t next = 0; next < freed.size(); ++next) {
    for (const IndexNodeView child : freed[next].children()) {
      if (!child.storage().isUniquelyReferenced()) {
        continue;
      }
      if (freed.size() == budget) {
        return false;
      }
      freed.push_back(child);
    }
  }
  return freed.size() <= budget;
}

}  // namespace quorrel
