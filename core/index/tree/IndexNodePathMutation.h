#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeAllocationOwnershipTracker.h"
#include "core/index/tree/IndexNodeAllocationShape.h"
#include "core/index/records/NodeKind.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class ScanComponentNamePool;

// What insert and remove return.
struct IndexNodePathMutationResult {
  IndexNode root;                              // the new version of the node the edit started at
  std::optional<IndexNode> discardedSubtree;  // what the edit took out of the tree, if anything
  // The child maps the edit rebuilt: removed = those of the old versions of every directory on
  // the edited path; added = those of their new versions and of all newly created directories.
  IndexNodePathDictionaryChange rebuiltDictionaryChange;
};

// Copy-on-write edits along a component path. They never change the node they are given (they
// hold their own reference to it, so every level is copied) and return the new version; the old
// tree stays valid for whoever holds it. Sizes and file counts of ancestors follow through the
// child operations of IndexNode; ancestor dates never change. Each edit can report its memory
// effect to an ownership tracker, against a reference counterpart: the node at the same path in a
// second tree that may share storages with this one (absent: every node counts as owned).
struct IndexNodePathMutation {
  // One item to insert.
  struct Insertion {
    std::span<const std::string> components;  // below the node the edit starts at; never empty
    std::size_t index = 0;                    // the component handled at the current level
    std::int64_t size = 0;
    Timestamp mtime{};
    NodeKind kind = NodeKind::file;
    std::optional<HardlinkID> filesystemIdentity;
    ScanComponentNamePool* componentNamePool = nullptr;  // interns the names of created nodes

    Insertion atNextComponent() const {
      Insertion next = *this;
      ++next.index;
      return next;
    }
  };

  // What creating a missing path yields: the topmost created node with the chain below it, and
  // the child maps of all created nodes (node count 0).
  struct CreatedPath {
    IndexNode node;
    IndexNodeAllocationShape dictionaryShape;
  };

  // Inserts or updates the item, creating missing directories with the item's date and replacing
  // whatever stands in the way with another kind (returned as discarded).
  static IndexNodePathMutationResult insert(const Insertion& insertion, IndexNodeView node,
                                            std::optional<IndexNodeView> counterpart,
                                            IndexNodeAllocationOwnershipTracker* tracker);

  // Removes the item at `components`; a missing item leaves `node` itself as the result.
  static IndexNodePathMutationResult remove(std::span<const std::string> components, IndexNodeView node,
                                            std::optional<IndexNodeView> counterpart,
                                            IndexNodeAllocationOwnershipTracker* tracker, std::size_t depth = 0);

  // The chain of nodes for the insertion's components from its current index on.
  static CreatedPath createPath(const Insertion& insertion);
};

}  // namespace quorrel
