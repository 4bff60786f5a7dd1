/*
 * Finds the oldest modification time later than the cutoff by walking the whole tree with its own
 * stack, so a deep tree uses no deep recursion.
 */
#include "Quorrel/viewermodel/EarliestPlausibleModificationDate.h"

#include <vector>

namespace quorrel {

std::optional<Timestamp> earliestPlausibleModificationDate(const IndexNode& root,
                                                           const std::function<bool()>& shouldStop) {
  std::optional<Timestamp> best;
  std::vector<const IndexNode*> stack{&root};
  std::size_t handled = 0;
  while (!stack.empty()) {
    const IndexNode* node = stack.back();
    stack.pop_back();
    ++handled;
    // A stop drops the partial result, so the caller gets the same empty value as when no date
    // passes the cutoff. A tree with fewer nodes than the interval never asks.
    if (handled % earliestDateWalkCheckInterval == 0 && shouldStop()) {
      return std::nullopt;
    }
    const Timestamp mtime = node->mtime();
    if (mtime > plausibleModificationDateCutoff && (!best || mtime < *best)) {
      best = mtime;
    }
    for (const IndexNode& child : node->children()) {
      stack.push_back(&child);
    }
  }
  return best;
}

}  // namespace quorrel
