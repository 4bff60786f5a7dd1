/*
 * Edits the tree by building a new root beside the current one, then swapping it in and bringing
 * the metadata store along. Edits by path first turn the path into components below the root and
 * change nothing when it lies outside. Transferring associations takes both tree versions, so the
 * old root has to stay alive until that call returns. Lookups walk the current root by the same
 * components.
 */
#include "core/index/Index.h"

#include <chrono>

#include "core/index/tree/IndexNodePathMutation.h"
#include "core/index/tree/PathContainment.h"
#include "platform/invariant/Invariant.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

}  // namespace

// Relies on the members' declaration order: the parameter is already moved from when root_ is
// built, so root_ reads rootPath_, and the store then receives the address of a finished root_.
Index::Index(std::string rootPath, SharedItemMetadata rootMetadata, FilesystemMetadataCapturePolicy metadataCapturePolicy)
    : rootPath_(std::move(rootPath)),
      root_(rootPath_, 0, currentTimestamp(), NodeKind::directory, std::nullopt),
      metadataStore_(&root_, std::move(rootMetadata), metadataCapturePolicy) {}

// Descends one component at a time; an empty list answers the root itself.
std::optional<IndexNodeView> Index::node(std::span<const std::string> components) const {
  std::optional<IndexNodeView> current = root_;
  for (const std::string& component : components) {
    current = current->children().find(component);
    if (!current) {
      return std::nullopt;
    }
  }
  return current;
}

SharedItemMetadata Index::metadata(std::string_view path) const {
  const auto components = PathContainment::relativeComponents(path, rootPath_);
  if (!components) {
    return nullptr;
  }
  const std::optional<IndexNodeView> found = node(*components);
  return found ? metadataStore_.metadata(*found) : nullptr;
}

// Copies only the nodes along the path, from the bottom up. For {"a", "b"}, depth 0 copies the
// root and recurses into "a"; depth 1 copies "a" and sets the subtree as its child "b"; the edited
// "a" then goes into the root's copy. A child that is missing or no directory is replaced by a new
// empty directory before the descent.
IndexNode Index::setNode(IndexNodeView node, std::span<const std::string> components, std::size_t depth,
                         const IndexNode& subtree) const {
  requireInvariant(depth < components.size(), "subtree placed beyond its components");
  const std::string& component = components[depth];
  IndexNode edited(node);
  if (depth + 1 == components.size()) {
    edited.setChild(subtree, component);
    return edited;
  }
  const std::optional<IndexNodeView> child = node.children().find(component);
  const IndexNode below =
      child && child->kind() == NodeKind::directory
          ? setNode(*child, components, depth + 1, subtree)
          : setNode(IndexNode(component, 0, currentTimestamp(), NodeKind::directory, std::nullopt), components, depth + 1,
                    subtree);
  edited.setChild(below, component);
  return edited;
}

void Index::replaceTree(IndexNode root, FilesystemMetadataStore metadataStore) {
  root_ = std::move(root);
  metadataStore_ = std::move(metadataStore);
}

void Index::replaceSubtree(std::string_view path, IndexNode subtree,
                           const std::optional<FilesystemMetadataSnapshot>& metadata) {
  const auto components = PathContainment::relativeComponents(path, rootPath_);
  if (!components) {
    return;
  }
  if (components->empty()) {
    root_ = std::move(subtree);
    metadataStore_.replace(metadata ? *metadata : FilesystemMetadataSnapshot::empty());
    return;
  }
  // Has to come before the swap: the lookup goes through root_, which still holds the nodes about
  // to be replaced.
  if (const std::optional<IndexNodeView> existing = node(*components)) {
    metadataStore_.removeAssociations(*existing);
  }
  IndexNode newRoot = setNode(root_, *components, 0, subtree);
  const IndexNode oldRoot = std::exchange(root_, std::move(newRoot));
  // Leaves out the last component, since the node there is the new subtree: {"a", "b", "c"} passes
  // {"a", "b"}. The list is not empty here, so the subtraction cannot wrap.
  metadataStore_.transferAssociations(oldRoot, root_, std::span(*components).first(components->size() - 1));
  if (metadata) {
    metadataStore_.merge(*metadata);
  }
}

bool Index::upsertItem(std::string_view path, std::int64_t size, Timestamp mtime, NodeKind kind,
                       const std::optional<HardlinkID>& identity, SharedItemMetadata metadata) {
  const auto components = PathContainment::relativeComponents(path, rootPath_);
  if (!components || components->empty()) {
    return false;
  }
  const IndexNodePathMutation::Insertion insertion{*components, 0, size, mtime, kind, identity, nullptr};
  IndexNodePathMutationResult result = IndexNodePathMutation::insert(insertion, root_, std::nullopt, nullptr);
  if (result.discardedSubtree) {
    metadataStore_.removeAssociations(*result.discardedSubtree);
  }
  // Passes the whole path, unlike replaceSubtree, because the item's own metadata has to survive
  // an update too. It runs before root_ is overwritten, as it needs the old version.
  metadataStore_.transferAssociations(root_, result.root, *components);
  root_ = std::move(result.root);
  if (metadata) {
    // Looks the node up again in the new root, so that the metadata is tied to the current
    // version's node.
    metadataStore_.associate(metadata, *node(*components));
  }
  return true;
}

std::optional<IndexNode> Index::removeSubtree(std::string_view path, bool keepingMetadata) {
  const auto components = PathContainment::relativeComponents(path, rootPath_);
  if (!components || components->empty()) {
    return std::nullopt;
  }
  IndexNodePathMutationResult result = IndexNodePathMutation::remove(*components, root_, std::nullopt, nullptr);
  // Without a discarded subtree there is nothing to transfer or to remove. Otherwise the transfer
  // stops at the parent, as the last component no longer has a node.
  if (result.discardedSubtree) {
    metadataStore_.transferAssociations(root_, result.root, std::span(*components).first(components->size() - 1));
    if (!keepingMetadata) {
      metadataStore_.removeAssociations(*result.discardedSubtree);
    }
  }
  root_ = std::move(result.root);
  return std::move(result.discardedSubtree);
}

}  // namespace quorrel
