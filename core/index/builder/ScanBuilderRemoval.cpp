// Taking items out of a scan builder's tree.
#include <string>
#include <utility>
#include <vector>

#include "platform/invariant/CheckedArithmetic.h"
#include "core/index/tree/IndexNodePathMutation.h"
#include "core/index/builder/ScanBuilder.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

// Drops the item at the path and tells whether anything went. A path that does not resolve, one
// that names the root and one that names no item each raise a counter of their own and leave the
// tree as it was. Otherwise the tree is edited first, then the structure and representation
// counters, and last the removed subtree's metadata associations.
bool ScanBuilder::remove(std::string_view path) {
  requireInvariant(!isFinalized_, "removal from a finalized scan builder");
  settleAncestorTotals();
  // The removal may drop the very shell the cursor points at, so the cursor is cleared before any
  // path is looked at.
  cursor_.shell = nullptr;
  if (!resolve(path, componentViews_, componentStorage_)) {
    ++ignoredInputCounts_.removalsOutsideRoot;
    return false;
  }
  if (componentViews_.empty()) {
    ++ignoredInputCounts_.removalsOfRoot;
    return false;
  }
  const std::optional<Child> target = root_->descendant(componentViews_);
  RemovalStep step = target ? removeAlongPath(componentViews_) : RemovalStep{};
  if (!step.result.removed) {
    ++ignoredInputCounts_.removalsOfMissingItems;
    return false;
  }
  ++itemChangeCount_;
  applyLogicalStructureChange(step.result.structureChange);
  applyRepresentationChange(step.result.representationChange);
  if (step.result.removedSnapshot) {
    metadataStore_.removeAssociations(*step.result.removedSnapshot);
  } else if (!target->isMutable()) {
    metadataStore_.removeAssociations(target->sealed());
  } else if (target->shell().cachedSnapshot) {
    metadataStore_.removeAssociations(*target->shell().cachedSnapshot);
  }
  return true;
}

// Walks down from the root shell to where the removal happens, then carries the change back up.
// The components must not be empty. For a/b/c with a and b both shells, pathSteps_ holds (root, a)
// and (a, b), and removeChild takes c out of b.
ScanBuilder::RemovalStep ScanBuilder::removeAlongPath(std::span<const std::string_view> components) {
  pathSteps_.clear();
  Node* shell = root_.get();
  RemovalStep step;
  for (std::size_t index = 0;; ++index) {
    Child* child = shell->children.find(components[index]);
    if (child == nullptr) {
      return {};
    }
    // Tested before the sealed case, so a sealed item that lies directly in a shell is taken out
    // whole by removeChild; removeBelowSealed gets at least one name.
    if (index + 1 == components.size()) {
      step = removeChild(*shell, *child);
      break;
    }
    if (!child->isMutable()) {
      step = removeBelowSealed(*shell, *child, components.subspan(index + 1));
      break;
    }
    pathSteps_.push_back({shell, child});
    shell = &child->shell();
  }
  if (!step.result.removed) {
    return step;
  }
  // Deepest first: in a/b/c, a learns of b's change before the root learns of a's. The entry
  // pointers still hold, since only the map of the last shell reached was edited.
  for (auto passed = pathSteps_.rbegin(); passed != pathSteps_.rend(); ++passed) {
    passed->shell->applyChildChange(*passed->entry, step.delta, step.fileCountDelta);
  }
  return step;
}

// Takes an entry out of the shell that holds it. Whatever is needed from the entry (counts,
// storage, name, size) is read before children.remove, after which the reference must not be used.
ScanBuilder::RemovalStep ScanBuilder::removeChild(Node& shell, Child& entry) {
  const std::uint64_t capacityBefore = shell.children.capacity();
  const SubtreeCounts leaving = subtreeCounts(entry);
  forgetCurrentOnlyStorages(entry, cachedCounterpart(shell, entry.name()), leaving.structure.nodeCount);
  forgetMutableDirectoryIdentities(entry);

  RemovalStep step;
  if (entry.isMutable()) {
    std::int64_t rebuilt = 0;
    std::int64_t reservations = 0;
    // A mutable directory may have no current storage, so one is built here to give the caller a
    // subtree whose associations it can drop. The two conversion counts are local and discarded.
    step.result.removedSnapshot = shellSnapshot(entry.shell(), rebuilt, reservations);
  } else {
    step.result.removedSnapshot = entry.sealed();
  }
  if (entry.isMutable()) {
    entry.shell().parent = nullptr;
  }
  const NodeName name(entry.name());
  // An entry of 4096 bytes with 3 files gives -4096 and -3.
  step.delta = checkedSubtract(std::int64_t{0}, entry.size(), "node size overflow");
  step.fileCountDelta = -static_cast<std::int64_t>(entry.fileCount());
  shell.children.remove(entry);

  step.result.removed = true;
  step.result.structureChange.removed = leaving.structure;
  // Looked at after the removal: a directory that just lost its last child no longer counts as
  // non-empty, so one such node is booked as removed, although the directory itself stays.
  if (shell.children.empty() && shell.kind() == NodeKind::directory) {
    step.result.structureChange.removed = step.result.structureChange.removed.adding({.nonEmptyDirectoryNodeCount = 1});
  }
  step.result.representationChange.removed = leaving.representation;
  shell.applyRemovedChildChange(name, step.delta, step.fileCountDelta);
  // Comes after removed is set, as the resize is ignored otherwise, and after the map has shrunk
  // or not.
  step.result.addChildDictionaryResize(capacityBefore, shell.children.capacity());
  return step;
}

// Removes an item inside a sealed directory by building a new sealed root without it and putting
// that root in the entry's place. The rest of the path starts below the entry: for b/c the loop
// finds b as the parent, and c is the item; for c alone the entry is the parent.
ScanBuilder::RemovalStep ScanBuilder::removeBelowSealed(Node& shell, Child& entry,
                                                        std::span<const std::string_view> rest) {
  const IndexNode original = entry.sealed();
  // The parent of the item inside the sealed directory, and the item.
  std::optional<IndexNodeView> parent = original;
  for (std::size_t index = 0; index + 1 < rest.size() && parent; ++index) {
    parent = parent->children().find(rest[index]);
  }
  const std::optional<IndexNodeView> item = parent ? parent->children().find(rest.back()) : std::nullopt;
  if (!item) {
    return {};
  }
  // Read from the old tree: a directory whose one child is the item will be left empty.
  const bool parentEmpties = parent->kind() == NodeKind::directory && parent->children().size() == 1;
  const ScanBuilderLogicalStructureCounts itemCounts = sealedSubtreeCounts(*item);

  const std::vector<std::string> names(rest.begin(), rest.end());
  const std::optional<IndexNodeView> counterpart = cachedCounterpart(shell, entry.name());
  IndexNodePathMutationResult mutation = withOwnershipFloor(names.size() + itemCounts.nodeCount, [&] {
    return IndexNodePathMutation::remove(names, original, counterpart, &ownershipTracker_, 0);
  });
  if (!mutation.discardedSubtree) {
    return {};
  }
  // The last name is left out because the item has no place in the new root; for b/c only b is
  // passed on.
  metadataStore_.transferAssociations(original, mutation.root, std::span(names).first(names.size() - 1));

  RemovalStep step;
  step.result.removed = true;
  const IndexNodePathDictionaryChange& maps = mutation.rebuiltDictionaryChange;
  ScanBuilderLogicalStructureCounts removed = itemCounts.adding(ScanBuilderLogicalStructureCounts::ofChildDictionaries(maps.removed));
  if (parentEmpties) {
    removed = removed.adding({.nonEmptyDirectoryNodeCount = 1});
  }
  const ScanBuilderLogicalStructureCounts added = ScanBuilderLogicalStructureCounts::ofChildDictionaries(maps.added);
  step.result.structureChange = {removed, added};
  // Both halves are sealed, since the old and the new nodes here are; the shells above keep their
  // maps.
  step.result.representationChange = {ScanBuilderRepresentationCounts::asSealed(removed),
                                      ScanBuilderRepresentationCounts::asSealed(added)};
  step.result.removedSnapshot = std::move(mutation.discardedSubtree);

  // The differences are taken before the new root is moved into the entry. Going from 100 to 70
  // bytes gives -30.
  step.delta = checkedSubtract(mutation.root.size(), original.size(), "node size overflow");
  step.fileCountDelta = mutation.root.fileCount() - original.fileCount();
  entry = Child::immutable(std::move(mutation.root));
  // Updates only the shell that holds the entry; removeAlongPath does the same for those above it.
  shell.applyChildChange(entry, step.delta, step.fileCountDelta);
  return step;
}

}  // namespace quorrel
