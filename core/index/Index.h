#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "core/index/metadata/FilesystemMetadataStore.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// The in-memory model of one scan root: its path, the root node of its tree (named by the root
// path) and the optional metadata of the tree's nodes. Every edit replaces the root by a new
// version and leaves the previous root, and all that it reaches, untouched, so a published
// version stays valid while the next one is built. One owner, no lock.
class Index {
 public:
  // An empty directory root dated now, and a metadata store that has observed the root.
  Index(std::string rootPath, SharedItemMetadata rootMetadata, FilesystemMetadataCapturePolicy metadataCapturePolicy);

  const std::string& rootPath() const noexcept { return rootPath_; }
  const IndexNode& root() const noexcept { return root_; }
  FilesystemMetadataStore& metadataStore() noexcept { return metadataStore_; }
  const FilesystemMetadataStore& metadataStore() const noexcept { return metadataStore_; }

  // Nothing when the path is outside the root or no node is there.
  SharedItemMetadata metadata(std::string_view path) const;
  FilesystemMetadataSnapshot metadataSnapshot() { return metadataStore_.snapshot(); }
  FilesystemMetadataCoverage metadataCoverage() const { return metadataStore_.coverage(); }

  // Installs `subtree` at the path, creating missing directories (dated now) and replacing a file
  // that stands where a directory is needed. At the root path it replaces the whole tree and the
  // metadata (with `metadata`, or with nothing). A path outside the root changes nothing.
  void replaceSubtree(std::string_view path, IndexNode subtree, const std::optional<FilesystemMetadataSnapshot>& metadata);

  // Takes a whole new tree together with the store whose associations refer to its nodes (what a
  // scan builder hands over), replacing both.
  void replaceTree(IndexNode root, FilesystemMetadataStore metadataStore);

  // Inserts or updates one item strictly below the root: missing directories are created (dated
  // like the item), an item of another kind in the way is replaced with everything below it, and
  // a directory keeps its children. Metadata of what was replaced goes; the item's own stays
  // unless `metadata` replaces it. False for the root itself or a path outside it.
  bool upsertItem(std::string_view path, std::int64_t size, Timestamp mtime, NodeKind kind,
                  const std::optional<HardlinkID>& identity, SharedItemMetadata metadata);

  // Removes the node at the path and answers it; nothing for the root itself, a path outside it
  // or a missing node. The removed nodes' metadata goes too unless `keepingMetadata`.
  std::optional<IndexNode> removeSubtree(std::string_view path, bool keepingMetadata);

 private:
  std::optional<IndexNodeView> node(std::span<const std::string> components) const;
  IndexNode setNode(IndexNodeView node, std::span<const std::string> components, std::size_t depth,
                    const IndexNode& subtree) const;

  std::string rootPath_;
  IndexNode root_;
  FilesystemMetadataStore metadataStore_;
};

}  // namespace quorrel
