/*
 * Gives tests two references to hold a ScanBuilder against: counters recounted by walking its
 * tree, and a plain map-based model of the tree's meaning. The recount starts at the builder's
 * root shell, descends through mutable children as shells and hands sealed children to a separate
 * walk over node views. The model has to receive the same insertions and removals as the builder,
 * in the same order, before expectTreeMatches compares the two recursively. The storage collectors
 * gather node addresses, so that tests can tell which storages two trees share.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/index/builder/ScanBuilder.h"
#include "core/index/tree/ScanComponentNamePool.h"

namespace quorrel::testing {

inline Timestamp atSecond(std::int64_t seconds) { return Timestamp(std::chrono::seconds(seconds)); }

// The function-local static is built once, so records made by metadataOf all point to the same
// root identity object.
inline SharedRootIdentity testRootIdentity() {
  static const SharedRootIdentity identity = std::make_shared<const FilesystemRootIdentity>("device:1|root-inode:2");
  return identity;
}

// A complete metadata record of the item with inode `inode` on device 1.
inline SharedItemMetadata metadataOf(std::uint64_t inode, std::optional<Timestamp> creationDate = std::nullopt,
                                     std::optional<std::uint32_t> linkCount = 1) {
  auto record = std::make_shared<FilesystemItemMetadata>();
  record->identity = {testRootIdentity(), 1, inode, std::nullopt, std::nullopt, 1};
  record->creationDate = creationDate;
  record->linkCount = linkCount;
  record->completeness = FilesystemMetadataCompleteness::complete;
  return record;
}

// The builder's counters as a recount of its tree from scratch would give them: every shell and
// every node of every sealed subtree, maps included.
struct RecountedCounters {
  ScanBuilderLogicalStructureCounts logical;
  ScanBuilderRepresentationCounts representation;
  std::uint64_t shellCount = 0;
};

// The child count matters only as zero or non-zero, while the capacity is passed on as it is. A
// node with no children but a non-zero capacity is therefore counted differently from one with
// neither.
inline ScanBuilderLogicalStructureCounts countsOfNode(NodeKind kind, std::size_t nameBytes, std::size_t childCount,
                                                      std::size_t capacity) {
  return ScanBuilderLogicalStructureCounts::ofNode(kind, nameBytes, childCount != 0, capacity);
}

inline ScanBuilderLogicalStructureCounts recountSealed(IndexNodeView node) {
  ScanBuilderLogicalStructureCounts counts =
      countsOfNode(node.kind(), node.name().size(), node.children().size(), node.children().capacity());
  for (const IndexNodeView child : node.children()) {
    counts = counts.adding(recountSealed(child));
  }
  return counts;
}

// Adds to `into` without clearing it. A root shell holding one childless shell and one sealed
// directory of two files gives a shellCount of 2 and logical counts over five nodes, with two of
// them represented as mutable and three as sealed.
inline void recountShell(const ScanBuilderNode& shell, RecountedCounters& into) {
  const auto own = countsOfNode(shell.kind(), shell.name.size(), shell.children.size(), shell.children.capacity());
  into.logical = into.logical.adding(own);
  into.representation = into.representation.adding(ScanBuilderRepresentationCounts::asMutable(own));
  into.shellCount += 1;
  for (const ScanBuilderChild& child : shell.children.entries()) {
    if (child.isMutable()) {
      recountShell(child.shell(), into);
    } else {
      const auto sealed = recountSealed(child.sealed());
      into.logical = into.logical.adding(sealed);
      into.representation = into.representation.adding(ScanBuilderRepresentationCounts::asSealed(sealed));
    }
  }
}

inline RecountedCounters recount(const ScanBuilder& builder) {
  RecountedCounters counters;
  recountShell(builder.root(), counters);
  return counters;
}

// Every node storage reachable from `node`.
inline void collectStorages(IndexNodeView node, std::unordered_set<const IndexNodeStorage*>& into) {
  // Storages are told apart by address, so one reached twice is held once. The pointers own
  // nothing: the tree must stay alive for as long as the set is compared with another.
  into.insert(&node.storage());
  for (const IndexNodeView child : node.children()) {
    collectStorages(child, into);
  }
}

// The sealed storages of the builder's current tree (shells' own storages excluded).
inline void collectSealedStorages(const ScanBuilderNode& shell, std::unordered_set<const IndexNodeStorage*>& into) {
  for (const ScanBuilderChild& child : shell.children.entries()) {
    if (child.isMutable()) {
      collectSealedStorages(child.shell(), into);
    } else {
      collectStorages(child.sealed(), into);
    }
  }
}

// A plain model of the tree a builder should hold: what an index tree means, without any of the
// builder's machinery. Directory sizes and file counts are computed, not stored.
struct ModelNode {
  NodeKind kind = NodeKind::directory;
  // Stays 0 for directories made by insert, so size() can add it for any kind without counting a
  // child twice.
  std::int64_t ownSize = 0;
  Timestamp mtime{};
  std::optional<HardlinkID> identity;
  bool hasMetadata = false;
  std::map<std::string, ModelNode> children;

  std::int64_t size() const {
    std::int64_t total = ownSize;
    for (const auto& [name, child] : children) {
      total += child.size();
    }
    return total;
  }
  // Any kind other than directory counts as one file; an empty directory counts as none.
  std::uint64_t fileCount() const {
    if (kind != NodeKind::directory) {
      return 1;
    }
    std::uint64_t total = 0;
    for (const auto& [name, child] : children) {
      total += child.fileCount();
    }
    return total;
  }

  // What the builder does with one inserted item.
  void insert(const std::vector<std::string>& components, std::size_t index, NodeKind itemKind, std::int64_t itemSize,
              Timestamp itemMtime, std::optional<HardlinkID> itemIdentity, bool itemHasMetadata) {
    // `components` must have an element at `index`, since it is read without a check; an empty
    // path is not a valid item.
    const bool last = index + 1 == components.size();
    auto existing = children.find(components[index]);
    if (last) {
      if (existing != children.end() && existing->second.kind == itemKind) {
        existing->second.mtime = itemMtime;
        existing->second.identity = itemIdentity;
        // Metadata is sticky: inserting the item again without any keeps the flag, whereas
        // identity is overwritten even by nullopt. A directory inserted again also keeps its
        // children.
        existing->second.hasMetadata = existing->second.hasMetadata || itemHasMetadata;
        if (itemKind != NodeKind::directory) {
          existing->second.ownSize = itemSize;
        }
        return;
      }
      // Reached when the name is new or held by another kind. Assigning a whole new node drops the
      // old subtree, so a file inserted over a directory removes everything below it.
      children[components[index]] =
          ModelNode{itemKind, itemKind == NodeKind::directory ? 0 : itemSize, itemMtime, itemIdentity, itemHasMetadata, {}};
      return;
    }
    // Inserting a/b/c with mtime T into an empty model creates a and a/b with mtime T and no
    // identity. Inserting a/b/d later with mtime U leaves both at T, because existing directories
    // on the way are not touched. A non-directory in the way is replaced by an empty directory.
    if (existing == children.end() || existing->second.kind != NodeKind::directory) {
      children[components[index]] = ModelNode{NodeKind::directory, 0, itemMtime, std::nullopt, false, {}};
    }
    // Looks the name up again because `existing` is still end() when the directory has just been
    // created.
    children[components[index]].insert(components, index + 1, itemKind, itemSize, itemMtime, itemIdentity,
                                       itemHasMetadata);
  }

  // Returns false and changes nothing if any component is missing. Parents stay in place even when
  // the removal empties them.
  bool remove(const std::vector<std::string>& components, std::size_t index) {
    const auto existing = children.find(components[index]);
    if (existing == children.end()) {
      return false;
    }
    if (index + 1 == components.size()) {
      children.erase(existing);
      return true;
    }
    return existing->second.remove(components, index + 1);
  }

  // An empty path yields this node itself. The result points into the model, so it should not be
  // kept across later insertions or removals.
  const ModelNode* find(const std::vector<std::string>& components) const {
    const ModelNode* node = this;
    for (const std::string& name : components) {
      const auto child = node->children.find(name);
      if (child == node->children.end()) {
        return nullptr;
      }
      node = &child->second;
    }
    return node;
  }
};

// Compares a published tree with the model, node by node; `store` (when given) must hold
// metadata for exactly the nodes the model says have some.
inline void expectTreeMatches(IndexNodeView node, const ModelNode& model, const std::string& path,
                              const FilesystemMetadataStore* store) {
  // A fatal assertion leaves only the current call, so after a mismatch in one child its siblings
  // are still compared.
  ASSERT_EQ(node.kind(), model.kind) << path;
  EXPECT_EQ(node.size(), model.size()) << path;
  EXPECT_EQ(static_cast<std::uint64_t>(node.fileCount()), model.fileCount()) << path;
  // An empty path marks the root, so the outermost call must pass one; children get paths such as
  // "/a".
  if (!path.empty()) {  // the root's facts are the builder's own
    EXPECT_EQ(node.filesystemIdentity(), model.identity) << path;
    EXPECT_EQ(node.mtime(), model.mtime) << path;
    if (store != nullptr) {
      EXPECT_EQ(store->metadata(node) != nullptr, model.hasMetadata) << path;
    }
  }
  // With equal counts, finding each distinct model name below also proves that the tree has no
  // extra children. Their order is not checked.
  ASSERT_EQ(node.children().size(), model.children.size()) << path;
  for (const auto& [name, child] : model.children) {
    const std::optional<IndexNodeView> found = node.children().find(name);
    // Must be fatal, as `found` is dereferenced next.
    ASSERT_TRUE(found.has_value()) << path << "/" << name;
    EXPECT_EQ(found->name(), name);
    expectTreeMatches(*found, child, path + "/" + name, store);
  }
}

}  // namespace quorrel::testing
