/*
 * Turns what happens to nodes into pairs of removed and added figures and passes them through
 * apply. A map's figures are added when its storage enters the owner set and taken off when
 * releaseOwnership removes it, so a leaving map that is not owned subtracts nothing. Node counts
 * follow another rule: a leaving node counts as removed unless its counterpart is the very same
 * storage. Nodes come in as borrowed views, so the caller keeps them alive during the call.
 */
#include "core/index/tree/IndexNodeAllocationOwnershipTracker.h"

#include <utility>
#include <vector>

#include "platform/invariant/CheckedArithmetic.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// `removed` is checked against `current` before any counter is written.
std::uint64_t applied(std::uint64_t current, std::uint64_t removed, std::uint64_t added) noexcept {
  // Subtracting first keeps a counter near its limit from overflowing over a change that removes
  // as much as it adds: 10 with 3 removed and 5 added goes to 7, then 12.
  return checkedAdd(current - removed, added, "allocation tracker overflow");
}

}  // namespace

void IndexNodeAllocationOwnershipTracker::reset() {
  shape_ = {};
  dictionaryOwners_.clear();
}

void IndexNodeAllocationOwnershipTracker::apply(const IndexNodePathDictionaryChange& change) {
  const auto& [removed, added] = change;
  requireInvariant(shape_.nodeCount >= removed.nodeCount &&
                       shape_.childDictionaryCapacity >= removed.childDictionaryCapacity &&
                       shape_.allocatedChildDictionaryCount >= removed.allocatedChildDictionaryCount &&
                       shape_.childDictionaryEstimatedBytes >= removed.childDictionaryEstimatedBytes,
                   "allocation tracker below zero");
  shape_ = {applied(shape_.nodeCount, removed.nodeCount, added.nodeCount),
            applied(shape_.childDictionaryCapacity, removed.childDictionaryCapacity, added.childDictionaryCapacity),
            applied(shape_.allocatedChildDictionaryCount, removed.allocatedChildDictionaryCount,
                    added.allocatedChildDictionaryCount),
            applied(shape_.childDictionaryEstimatedBytes, removed.childDictionaryEstimatedBytes,
                    added.childDictionaryEstimatedBytes)};
}

IndexNodeAllocationShape IndexNodeAllocationOwnershipTracker::releaseOwnership(IndexNodeView node) {
  if (!dictionaryOwners_.contains(&node.storage())) {
    return {};
  }
  // The figures are read before the set lets go of what may be the last reference.
  const IndexNodeAllocationShape figures = IndexNodeAllocationShape::childMapOf(node);
  dictionaryOwners_.erase(&node.storage());
  return figures;
}

// A node already in the owner set is counted again, so the caller records a storage once.
void IndexNodeAllocationOwnershipTracker::recordNode(IndexNodeView node, bool hasChildDictionary) {
  IndexNodeAllocationShape added{1, 0, 0, 0};
  if (hasChildDictionary && node.children().capacity() != 0) {
    dictionaryOwners_.insert(node);
    added = added.adding(IndexNodeAllocationShape::childMapOf(node));
  }
  apply({{}, added});
}

void IndexNodeAllocationOwnershipTracker::recordNewNode(IndexNodeView node) {
  IndexNodeAllocationShape added{1, 0, 0, 0};
  if (node.children().capacity() != 0) {
    dictionaryOwners_.insertNew(node);
    added = added.adding(IndexNodeAllocationShape::childMapOf(node));
  }
  apply({{}, added});
}

void IndexNodeAllocationOwnershipTracker::recordSubtree(IndexNodeView node) {
  // An explicit stack instead of recursion: a deep tree does not use up the call stack.
  std::vector<IndexNodeView> pending{node};
  while (!pending.empty()) {
    const IndexNodeView current = pending.back();
    pending.pop_back();
    recordNode(current, current.children().capacity() != 0);
    for (const IndexNodeView child : current.children()) {
      pending.push_back(child);
    }
  }
}

void IndexNodeAllocationOwnershipTracker::recordReplacement(IndexNodeView leaving,
                                                            std::optional<IndexNodeView> counterpart) {
  // Children before their parent, as pairs of a leaving node and its counterpart (if any).
  using Pair = std::pair<IndexNodeView, std::optional<IndexNodeView>>;
  std::vector<Pair> pending{{leaving, counterpart}};
  std::vector<Pair> ordered;
  while (!pending.empty()) {
    const Pair pair = pending.back();
    pending.pop_back();
    ordered.push_back(pair);
    for (const IndexNodeView child : pair.first.children()) {
      // Counterparts are matched by name; below a node without one, no child has one either, and
      // so those nodes count as removed.
      pending.emplace_back(child, pair.second ? pair.second->children().find(child.name()) : std::nullopt);
    }
  }
  // `leaving` is held by the caller, and each node by its parent, so none dies while we walk.
  for (auto pair = ordered.rbegin(); pair != ordered.rend(); ++pair) {
    IndexNodeAllocationShape removed = releaseOwnership(pair->first);
    removed.nodeCount = nodeUnlessShared(pair->first, pair->second);
    apply({removed, {}});
  }
}

void IndexNodeAllocationOwnershipTracker::recordRebuiltNode(IndexNodeView old, std::optional<IndexNodeView> counterpart,
                                                            IndexNodeView rebuilt) {
  // Both sides go into one change: an owned map of capacity 4 rebuilt with capacity 6 moves the
  // capacity by 2. The node count stays, unless `old` is the counterpart's own storage, when it
  // rises by 1.
  IndexNodeAllocationShape removed = releaseOwnership(old);
  removed.nodeCount = nodeUnlessShared(old, counterpart);
  IndexNodeAllocationShape added{1, 0, 0, 0};
  if (rebuilt.children().capacity() != 0) {
    dictionaryOwners_.insert(rebuilt);
    added = added.adding(IndexNodeAllocationShape::childMapOf(rebuilt));
  }
  apply({removed, added});
}

void IndexNodeAllocationOwnershipTracker::recordCopiedNode(IndexNodeView old, std::optional<IndexNodeView> counterpart,
                                                           IndexNodeView copy) {
  // The map neither comes nor goes, so its figures stay untouched; when `old` did not own it, the
  // copy does not own it either.
  if (dictionaryOwners_.erase(&old.storage())) {
    dictionaryOwners_.insert(copy);
  }
  apply({{nodeUnlessShared(old, counterpart), 0, 0, 0}, {1, 0, 0, 0}});
}

}  // namespace quorrel
