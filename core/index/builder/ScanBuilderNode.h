#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/index/metadata/FilesystemMetadataStore.h"
#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeChildren.h"
#include "core/index/tree/NodeName.h"
#include "core/index/tree/PackedNodeKindAndFileCount.h"
#include "core/index/builder/ScanBuilderChildMap.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A directory of a running scan that may still receive items: a mutable working node of the
// scan builder (the builder's root, and every directory not yet sealed). Its parent's children map
// holds it, and so may the builder's table of directories by identity; nothing outside the
// builder does. Confined to the builder's owner; the reference count is not atomic.
//
// Its storage is the immutable IndexNode built from it for a snapshot; `cachedSnapshot` keeps
// the last one, and `needsSnapshot` with the changed-children list says what is stale in it.
class ScanBuilderNode {
 public:
  ScanBuilderNode(NodeName nodeName, Timestamp modificationDate, SharedItemMetadata itemMetadata,
                  const std::optional<HardlinkID>& identity, std::optional<IndexNode> counterpart);
  ScanBuilderNode(const ScanBuilderNode&) = delete;
  ScanBuilderNode& operator=(const ScanBuilderNode&) = delete;

  NodeName name;
  std::int64_t size = 0;  // the sum of the children's sizes
  Timestamp mtime;
  SharedItemMetadata metadata;  // associated with every storage made from this shell
  // Whether `cachedSnapshot` is bound in the builder's metadata store at all (to `metadata` or to
  // a record `metadata` replaced), and whether to `metadata`; whoever replaces `metadata` clears
  // only the second. A storage never bound has no binding to move, so none is looked for.
  bool storageBound = false;
  bool metadataBound = false;
  ScanBuilderChildMap children;
  std::uint64_t filesystemDevice = 0;  // meaningful while the packed word's identity bit is set
  std::uint64_t filesystemInode = 0;
  PackedNodeKindAndFileCount packedHeader;
  // Names of children taken out since `cachedSnapshot` was built; kept only while there is one.
  // A stored child added, replaced or changed below since then carries its mark instead, so
  // recording a change costs no name copy; a name taken out and stored again is in both.
  std::vector<NodeName> removedChildren;
  bool needsSnapshot = true;
  std::optional<IndexNode> cachedSnapshot;
  // The node at the same path in the previous tree, offered for adoption.
  std::optional<IndexNode> retainedCounterpart;
  // Cleared for good when a child of this shell was built instead of adopted.
  bool allChildrenAdopted = true;
  // The shell whose children map holds this one; meaningful only while this shell is in the
  // tree (null for the root and once the shell has left).
  ScanBuilderNode* parent = nullptr;

  // Whether `cachedSnapshot` holds exactly what this shell holds now.
  bool hasCurrentStorage() const noexcept { return cachedSnapshot && !needsSnapshot; }
  NodeKind kind() const noexcept { return packedHeader.kind(); }
  std::uint64_t fileCount() const noexcept { return packedHeader.fileCount(); }
  std::optional<HardlinkID> filesystemIdentity() const noexcept;
  void setFilesystemIdentity(const std::optional<HardlinkID>& identity) noexcept;

  // Records that the child stored at `entry` changed since `cachedSnapshot` was built (nothing
  // to record without one).
  void markChildChanged(ScanBuilderChild& entry) noexcept {
    if (cachedSnapshot) {
      children.setMarked(entry, true);
    }
  }
  // The same for a child that is no longer stored.
  void markRemovedChildChanged(const NodeName& childName);

  // A child changed by `sizeDelta` and `fileCountDelta`: adds both to this shell's totals, marks
  // the child changed and the shell as needing a new storage. A file count outside 0 to 2^60 - 1
  // or a size overflow stops the process.
  void applyChildChange(ScanBuilderChild& entry, std::int64_t sizeDelta, std::int64_t fileCountDelta) {
    addToTotals(sizeDelta, fileCountDelta);
    markChildChanged(entry);
  }
  // The same for a child that was just taken out.
  void applyRemovedChildChange(const NodeName& childName, std::int64_t sizeDelta, std::int64_t fileCountDelta);

  // The child reached from this shell through `components` (through sealed nodes' children for
  // the rest of the path once a sealed node is met); this shell itself for no components.
  std::optional<ScanBuilderChild> descendant(std::span<const std::string_view> components);

  // A new storage of this shell with `children`: its associations move over from
  // `cachedSnapshot`, its metadata is associated with it, and it becomes the cached storage with
  // nothing left stale. The caller has taken the marks off the changed children it built from.
  // Stops the process on kind bits 3.
  const IndexNode& makeStorage(IndexNodeChildren storageChildren, FilesystemMetadataStore& metadataStore);

  // Shells come and go once per folder of a scan: their memory is recycled (ScanBuilderRecycledBlocks).
  static void* operator new(std::size_t bytes);
  static void operator delete(void* block) noexcept;

  static void retain(ScanBuilderNode* node) noexcept;
  // Drops one reference. The last one frees the shell and, without recursion, every shell that
  // only it kept alive.
  static void release(ScanBuilderNode* node) noexcept;

 private:
  ~ScanBuilderNode() = default;
  void addToTotals(std::int64_t sizeDelta, std::int64_t fileCountDelta) {
    needsSnapshot = true;
    // Shells are directories; the kind bits are read raw here and checked when a storage is made.
    if ((packedHeader.rawValue & PackedNodeKindAndFileCount::kKindMask) != static_cast<std::uint64_t>(NodeKind::directory)) {
      return;
    }
    const bool sizeOverflows = __builtin_add_overflow(size, sizeDelta, &size);
    // The file count lives in the top 60 bits: adding the delta there keeps the low bits, and
    // leaving 0 to 2^60 - 1 shows as a wrap of the 64-bit word.
    const std::uint64_t shifted = static_cast<std::uint64_t>(fileCountDelta) << PackedNodeKindAndFileCount::kFileCountShift;
    const std::uint64_t before = packedHeader.rawValue;
    packedHeader.rawValue += shifted;
    const bool countLeavesRange = fileCountDelta >= 0 ? packedHeader.rawValue < before : packedHeader.rawValue > before;
    const bool deltaTooLarge = fileCountDelta > static_cast<std::int64_t>(PackedNodeKindAndFileCount::kMaximumFileCount) ||
                               fileCountDelta < -static_cast<std::int64_t>(PackedNodeKindAndFileCount::kMaximumFileCount);
    requireInvariant(!sizeOverflows && !countLeavesRange && !deltaTooLarge, "shell size or file count out of range");
  }

  std::uint32_t references_ = 0;
  ScanBuilderNode* nextDoomed_ = nullptr;  // used only while the shell is being freed
};

// A counted reference to a shell.
class ScanBuilderNodeRef {
 public:
  ScanBuilderNodeRef() noexcept = default;
  explicit ScanBuilderNodeRef(ScanBuilderNode* node) noexcept : node_(node) {
    if (node_ != nullptr) {
      ScanBuilderNode::retain(node_);
    }
  }
  ScanBuilderNodeRef(const ScanBuilderNodeRef& other) noexcept : ScanBuilderNodeRef(other.node_) {}
  ScanBuilderNodeRef(ScanBuilderNodeRef&& other) noexcept : node_(other.detach()) {}
  ScanBuilderNodeRef& operator=(ScanBuilderNodeRef other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~ScanBuilderNodeRef() {
    if (node_ != nullptr) {
      ScanBuilderNode::release(node_);
    }
  }

  // A new shell with one reference, held by the result.
  template <typename... Arguments>
  static ScanBuilderNodeRef make(Arguments&&... arguments) {
    return ScanBuilderNodeRef(new ScanBuilderNode(std::forward<Arguments>(arguments)...));
  }

  ScanBuilderNode* get() const noexcept { return node_; }
  ScanBuilderNode* operator->() const noexcept { return node_; }
  ScanBuilderNode& operator*() const noexcept { return *node_; }
  explicit operator bool() const noexcept { return node_ != nullptr; }
  // Hands the reference to the caller, who releases it.
  ScanBuilderNode* detach() noexcept { return std::exchange(node_, nullptr); }

 private:
  ScanBuilderNode* node_ = nullptr;
};

inline std::string_view ScanBuilderChild::name() const noexcept { return isShell_ ? shell_->name.view() : sealed_.name(); }

inline NodeKind ScanBuilderChild::kind() const noexcept { return isShell_ ? shell_->kind() : sealed_.kind(); }

inline std::optional<HardlinkID> ScanBuilderChild::filesystemIdentity() const noexcept {
  return isShell_ ? shell_->filesystemIdentity() : sealed_.filesystemIdentity();
}

inline std::int64_t ScanBuilderChild::size() const noexcept { return isShell_ ? shell_->size : sealed_.size(); }

inline std::uint64_t ScanBuilderChild::fileCount() const noexcept {
  return isShell_ ? shell_->fileCount() : sealed_.storage().fileCount();
}

}  // namespace quorrel
