/*
 * Walks down a path by recursion and rebuilds it on the way back up. insert descends through
 * existing directories until it meets the item, an obstacle or a gap, and there either updates the
 * entry or installs a newly created chain; remove descends to the item and takes it out. Each
 * level above then puts the new child into its own copy and adds its child map to the change
 * reported from below. The counterpart descends in step with the node, so that the tracker can
 * compare the two trees level by level.
 */
#include "core/index/tree/IndexNodePathMutation.h"

#include "core/index/tree/ScanComponentNamePool.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// One level's share of the change: the map of the old version counts as removed and that of the
// new version as added, even when both have the same shape.
IndexNodePathDictionaryChange mapChange(IndexNodeView before, IndexNodeView after) {
  return {IndexNodeAllocationShape::childMapOf(before), IndexNodeAllocationShape::childMapOf(after)};
}

IndexNodePathDictionaryChange adding(const IndexNodePathDictionaryChange& left, const IndexNodePathDictionaryChange& right) {
  return {left.removed.adding(right.removed), left.added.adding(right.added)};
}

// Once the second tree lacks a node, the absence carries down: every level below gets no
// counterpart either.
std::optional<IndexNodeView> childOf(std::optional<IndexNodeView> node, std::string_view name) {
  return node ? node->children().find(name) : std::nullopt;
}

// The insertion's item replaces `existing` (or fills the empty place) below `edited`.
IndexNodePathMutationResult installCreatedPath(const IndexNodePathMutation::Insertion& insertion, IndexNodeView node,
                                               std::optional<IndexNodeView> counterpart,
                                               std::optional<IndexNodeView> existing,
                                               std::optional<IndexNodeView> existingCounterpart,
                                               IndexNodeAllocationOwnershipTracker* tracker) {
  IndexNode edited(node);
  std::optional<IndexNode> discarded;
  // What stands in the way goes out first, since the created node takes the same name. It is kept
  // in discarded for the caller and the tracker.
  if (existing) {
    discarded = edited.removeChild(insertion.components[insertion.index]);
  }
  IndexNodePathMutation::CreatedPath created = IndexNodePathMutation::createPath(insertion);
  edited.addChild(created.node);
  if (tracker != nullptr) {
    if (discarded) {
      tracker->recordReplacement(*discarded, existingCounterpart);
    }
    tracker->recordSubtree(created.node);
    tracker->recordRebuiltNode(node, counterpart, edited);
  }
  // mapChange sees the edited directory alone, so the maps of the created chain are added
  // separately. The maps inside the discarded subtree are not counted here; that subtree is handed
  // back whole.
  IndexNodePathDictionaryChange change = mapChange(node, edited);
  change.added = change.added.adding(created.dictionaryShape);
  return {std::move(edited), std::move(discarded), change};
}

// The existing entry of the same kind gets the insertion's date and identity (and size, for a
// file or symbolic link) on a copy of its own.
IndexNodePathMutationResult updateInPlace(const IndexNodePathMutation::Insertion& insertion, IndexNodeView node,
                                          std::optional<IndexNodeView> counterpart, IndexNodeView existing,
                                          std::optional<IndexNodeView> existingCounterpart,
                                          IndexNodeAllocationOwnershipTracker* tracker) {
  IndexNode updated(existing);
  updated.mutableStorage().setMtime(insertion.mtime);
  // A directory's size is the outcome of its children, which stay as they are, so the item's size
  // is ignored for it.
  if (existing.kind() != NodeKind::directory) {
    updated.setSize(insertion.size);
  }
  // An insertion without an identity clears the one the entry had.
  updated.setFilesystemIdentity(insertion.filesystemIdentity);
  IndexNode edited(node);
  edited.setChild(updated, insertion.components[insertion.index]);
  if (tracker != nullptr) {
    tracker->recordCopiedNode(existing, existingCounterpart, updated);
    tracker->recordRebuiltNode(node, counterpart, edited);
  }
  IndexNodePathDictionaryChange change = mapChange(node, edited);
  return {std::move(edited), std::nullopt, change};
}

}  // namespace

// Builds the chain from the bottom up: the last component becomes the item itself, and each one
// before it a directory around the result. For components a, b, c at index 1 this gives directory
// b holding c, and a shape that counts the child map of b.
IndexNodePathMutation::CreatedPath IndexNodePathMutation::createPath(const Insertion& insertion) {
  requireInvariant(insertion.index < insertion.components.size(), "path edit beyond its components");
  const std::string& component = insertion.components[insertion.index];
  const NodeName name = insertion.componentNamePool != nullptr ? insertion.componentNamePool->intern(component)
                                                               : NodeName(component);
  if (insertion.index + 1 == insertion.components.size()) {
    return {IndexNode(name.view(), insertion.size, insertion.mtime, insertion.kind, insertion.filesystemIdentity),
            {}};
  }
  CreatedPath below = createPath(insertion.atNextComponent());
  // Starts at size 0 and without an identity; adding the child below brings in its size and file
  // count.
  IndexNode directory(name.view(), 0, insertion.mtime, NodeKind::directory, std::nullopt);
  directory.addChild(std::move(below.node));
  // Taken after addChild, so that the shape is that of the map with its one child in it.
  const IndexNodeAllocationShape shape = below.dictionaryShape.adding(IndexNodeAllocationShape::childMapOf(directory));
  return {std::move(directory), shape};
}

IndexNodePathMutationResult IndexNodePathMutation::insert(const Insertion& insertion, IndexNodeView node,
                                                          std::optional<IndexNodeView> counterpart,
                                                          IndexNodeAllocationOwnershipTracker* tracker) {
  requireInvariant(insertion.index < insertion.components.size(), "path edit beyond its components");
  const std::string& component = insertion.components[insertion.index];
  const bool isLast = insertion.index + 1 == insertion.components.size();
  const std::optional<IndexNodeView> existing = node.children().find(component);
  const std::optional<IndexNodeView> existingCounterpart = childOf(counterpart, component);
  // A gap can open before the last component; createPath then makes all the remaining ones, so
  // there is nothing to descend into.
  if (!existing) {
    return installCreatedPath(insertion, node, counterpart, std::nullopt, std::nullopt, tracker);
  }
  const NodeKind existingKind = existing->kind();
  // Only a directory with components still to come is entered. One at the last component is
  // updated or replaced below.
  if (existingKind == NodeKind::directory && !isLast) {
    IndexNodePathMutationResult below = insert(insertion.atNextComponent(), *existing, existingCounterpart, tracker);
    IndexNode edited(node);
    edited.setChild(std::move(below.root), component);
    if (tracker != nullptr) {
      tracker->recordRebuiltNode(node, counterpart, edited);
    }
    IndexNodePathDictionaryChange change = adding(below.rebuiltDictionaryChange, mapChange(node, edited));
    return {std::move(edited), std::move(below.discardedSubtree), change};
  }
  if (isLast && existingKind == insertion.kind) {
    return updateInPlace(insertion, node, counterpart, *existing, existingCounterpart, tracker);
  }
  // Either the kinds differ at the last component, or something other than a directory stands
  // where the path must go on. Inserting a/b where a is a file discards that file and creates a
  // directory a that holds b.
  return installCreatedPath(insertion, node, counterpart, existing, existingCounterpart, tracker);
}

// Takes out the last component and rebuilds the directories above it. A directory that loses its
// last child stays in the tree, empty.
IndexNodePathMutationResult IndexNodePathMutation::remove(std::span<const std::string> components,
                                                          IndexNodeView node, std::optional<IndexNodeView> counterpart,
                                                          IndexNodeAllocationOwnershipTracker* tracker,
                                                          std::size_t depth) {
  requireInvariant(depth < components.size(), "path edit beyond its components");
  const std::string& component = components[depth];
  const std::optional<IndexNodeView> existing = node.children().find(component);
  if (!existing) {
    return {IndexNode(node), std::nullopt, {}};
  }
  const std::optional<IndexNodeView> existingCounterpart = childOf(counterpart, component);
  IndexNode edited(node);
  if (depth + 1 == components.size()) {
    // Always yields a node, because the lookup above found the component; the tracker call relies
    // on that.
    std::optional<IndexNode> removed = edited.removeChild(component);
    if (tracker != nullptr) {
      tracker->recordReplacement(*removed, existingCounterpart);
      tracker->recordRebuiltNode(node, counterpart, edited);
    }
    IndexNodePathDictionaryChange change = mapChange(node, edited);
    return {std::move(edited), std::move(removed), change};
  }
  IndexNodePathMutationResult below = remove(components, *existing, existingCounterpart, tracker, depth + 1);
  // Nothing was found further down, so this level passes its node back unedited, with an empty
  // change and without a word to the tracker. A failed removal thus rebuilds no directory.
  if (!below.discardedSubtree) {
    return {IndexNode(node), std::nullopt, {}};
  }
  edited.setChild(std::move(below.root), component);
  if (tracker != nullptr) {
    tracker->recordRebuiltNode(node, counterpart, edited);
  }
  IndexNodePathDictionaryChange change = adding(below.rebuiltDictionaryChange, mapChange(node, edited));
  return {std::move(edited), std::move(below.discardedSubtree), change};
}

}  // namespace quorrel
