#pragma once

#include <limits>
#include <optional>

#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeAllocationShape.h"
#include "core/index/tree/IndexNodeIdentitySet.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

// A running estimate of the node storages and child maps that one tree owns and does not share
// with a reference tree (the scan builder's last snapshot). A storage in the owner set owns its
// child map, which is then counted in the shape; since a storage and its copy share one map
// until one of them writes, ownership of a map can move to the copy.
//
// The owner set holds references to its storages, so it keeps them alive until they are recorded
// as gone or the tracker is reset; a counter that would fall below zero or overflow stops the
// process. One owner, no lock.
class IndexNodeAllocationOwnershipTracker {
 public:
  const IndexNodeAllocationShape& shape() const noexcept { return shape_; }
  bool ownsChildMap(IndexNodeView node) const { return dictionaryOwners_.contains(&node.storage()); }
  std::size_t childMapOwnerCount() const noexcept { return dictionaryOwners_.size(); }

  // Back to zero shape and an empty owner set (after each publication).
  void reset();

  // Subtracts `change.removed` and adds `change.added`, after checking every subtraction.
  void apply(const IndexNodePathDictionaryChange& change);
  // One node that owns no map (a new file or link): the node count only.
  void recordLeaf() noexcept {
    requireInvariant(shape_.nodeCount != std::numeric_limits<std::uint64_t>::max(), "allocation tracker overflow");
    ++shape_.nodeCount;
  }
  // One node; with `hasChildDictionary` and a non-zero map capacity, also its map as owned.
  void recordNode(IndexNodeView node, bool hasChildDictionary);
  // The same for a storage just built, which no storage in the owner set can be, with its map as
  // owned when it has a non-zero capacity: nothing is looked up for it.
  void recordNewNode(IndexNodeView node);
  // The node and every node below it, maps with a non-zero capacity as owned.
  void recordSubtree(IndexNodeView node);
  // A subtree leaves the tree: subtracts the nodes that are not the reference tree's own
  // storages and the maps this tracker owns.
  void recordReplacement(IndexNodeView leaving, std::optional<IndexNodeView> counterpart);
  // A directory on an edited path is replaced by its rebuilt copy.
  void recordRebuiltNode(IndexNodeView old, std::optional<IndexNodeView> counterpart, IndexNodeView rebuilt);
  // An entry updated in place is replaced by its copy, which takes over the map they share.
  void recordCopiedNode(IndexNodeView old, std::optional<IndexNodeView> counterpart, IndexNodeView copy);

 private:
  // Removes `node` from the owner set; answers its map figures if it was there, else zeros.
  IndexNodeAllocationShape releaseOwnership(IndexNodeView node);
  static std::uint64_t nodeUnlessShared(IndexNodeView node, std::optional<IndexNodeView> counterpart) noexcept {
    return counterpart && node.isSameNode(*counterpart) ? 0 : 1;
  }

  IndexNodeAllocationShape shape_;
  IndexNodeIdentitySet dictionaryOwners_;
};

}  // namespace quorrel
