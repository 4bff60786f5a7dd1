#include "Quorrel/viewer/model/EarliestPlausibleModificationDate.h"

#include <vector>

namespace quorrel {

std::optional<Timestamp> earliestPlausibleModificationDate(const IndexNode& root,
                                                           const std::function<bool()>& shouldStop) {
  std::optional<Timestamp> best;
  std::size_t handled = 0;
  // False when the walk must stop before this node.
  const auto handle = [&](IndexNodeView node) {
    if (++handled % earliestDateWalkCheckInterval == 0 && shouldStop()) {
      return false;
    }
    const Timestamp mtime = node.mtime();
    if (mtime > plausibleModificationDateCutoff && (!best || mtime < *best)) {
      best = mtime;
    }
    return true;
  };
  if (!handle(root)) {
    return std::nullopt;
  }
  // Childless nodes, most of any tree, are handled where they are met instead of going through
  // the stack; the order of a walk does not change its answer.
  std::vector<IndexNodeView> stack{root};
  while (!stack.empty()) {
    const IndexNodeView node = stack.back();
    stack.pop_back();
    for (const IndexNodeView child : node.children()) {
      if (!child.children().empty()) {
        stack.push_back(child);
      }
      if (!handle(child)) {
        return std::nullopt;
      }
    }
  }
  return best;
}

}  // namespace quorrel
