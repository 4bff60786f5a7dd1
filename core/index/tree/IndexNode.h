#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/IndexNodeAddressSpace.h"
#include "core/index/tree/IndexNodeStorage.h"
#include "core/index/tree/IndexNodeView.h"
#include "core/index/records/NodeKind.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class IndexNodeChildren;

// A copy-on-write handle to one node storage of an index tree, 4 bytes (IndexNodeAddressSpace).
// Copying a handle shares the
// storage; the mutating operations first make the storage this handle's own (copying it when
// anyone else holds it), so a tree that was handed out is never changed underneath its readers.
//
// Kept by every operation here: a file or symbolic link counts 1 file, a directory the sum of its
// children's counts; a directory's size is the size it was created with plus its children's
// sizes; each child is stored under its own name. Broken arithmetic (size overflow, a file count
// outside 0 to 2^60 - 1, kind bits 3) stops the process.
class IndexNode {
 public:
  // A new node without children; file count 1 for a file or symbolic link, 0 for a directory.
  IndexNode(std::string_view name, std::int64_t size, Timestamp mtime, NodeKind kind,
            const std::optional<HardlinkID>& filesystemIdentity);

  // A new node from finished parts (the scan builder turns its working nodes into these): the
  // packed word is taken as given, with the reserved bit cleared.
  static IndexNode fromParts(IndexNodeStorage::Fields fields, IndexNodeChildren children);
  // Another holder of a borrowed node, to keep it beyond the tree it was reached from.
  explicit IndexNode(IndexNodeView borrowed) noexcept
      : reference_(IndexNodeAddressSpace::referenceOfReached(&borrowed.storage())) {
    borrowed.storage().retain();
  }

  IndexNode(const IndexNode& other) noexcept : reference_(other.reference_) { storagePointer()->retain(); }
  IndexNode(IndexNode&& other) noexcept : reference_(other.reference_) { other.reference_ = 0; }
  IndexNode& operator=(const IndexNode& other) noexcept;
  IndexNode& operator=(IndexNode&& other) noexcept {
    std::swap(reference_, other.reference_);
    return *this;
  }
  ~IndexNode() {
    if (reference_ != 0) {
      IndexNodeStorage::release(storagePointer());
    }
  }

  const IndexNodeStorage& storage() const noexcept { return *storagePointer(); }
  const IndexNodeStorage* operator->() const noexcept { return storagePointer(); }
  // Two handles denote the same node when they share one storage.
  bool isSameNode(const IndexNode& other) const noexcept { return reference_ == other.reference_; }
  bool isSameNode(IndexNodeView other) const noexcept { return storagePointer() == &other.storage(); }
  // Borrowing costs nothing: the node is read through this handle's storage.
  operator IndexNodeView() const noexcept { return IndexNodeView(*storagePointer()); }

  std::string_view name() const noexcept { return storagePointer()->name(); }
  std::int64_t size() const noexcept { return storagePointer()->size(); }
  Timestamp mtime() const noexcept { return storagePointer()->mtime(); }
  NodeKind kind() const noexcept { return storagePointer()->kind(); }
  std::int64_t fileCount() const noexcept { return static_cast<std::int64_t>(storagePointer()->fileCount()); }
  const IndexNodeChildren& children() const noexcept { return storagePointer()->children(); }
  std::optional<HardlinkID> filesystemIdentity() const noexcept { return storagePointer()->filesystemIdentity(); }

  // Replaces a shared storage by its copy.
  void makeUnique();
  // The storage, made this handle's own first, for writes the operations below do not cover.
  IndexNodeStorage& mutableStorage();

  // These two store the value in the storage, made this handle's own first; a value the
  // storage has no room for (a size wider than the one it was made with, an identity where none or
  // a narrower one was) makes a new storage (a new node for tables keyed by node identity).
  void setSize(std::int64_t size);
  void setFilesystemIdentity(const std::optional<HardlinkID>& identity);
  // Gives the node another name: a storage holds its name, so this always makes a new storage
  // (a new node for tables keyed by node identity).
  void setName(std::string_view name);
  // Stores `child` under `name` (which must be the child's own name), replacing any child of that
  // name, and adjusts size and file count by the difference.
  void setChild(IndexNode child, std::string_view name);
  // Stores `child` under its own name, which must not be present, adding its size and count.
  void addChild(IndexNode child);
  // Takes out the child of that name, subtracting its size and count; when there is none,
  // nothing changes and nothing is copied.
  std::optional<IndexNode> removeChild(std::string_view name);

 private:
  explicit IndexNode(IndexNodeStorage* adopted) noexcept : reference_(IndexNodeAddressSpace::referenceOf(adopted)) {}
  IndexNodeStorage* storagePointer() const noexcept { return IndexNodeAddressSpace::storageAt(reference_); }
  // Makes the storage unique and able to hold children.
  IndexNodeStorage& storageForChildren();
  void replaceStorage(IndexNodeStorage* fresh) noexcept;
  void applyChildChange(std::int64_t sizeDelta, std::uint64_t countAdded, std::uint64_t countRemoved);

  std::uint32_t reference_;  // 0 only once moved from
};

// The node an optional handle holds, borrowed, or nothing.
inline std::optional<IndexNodeView> borrowed(const std::optional<IndexNode>& node) noexcept {
  return node ? std::optional<IndexNodeView>(*node) : std::nullopt;
}

// Hashing and equality by node identity (the storage object), for tables keyed by node. A key
// held as an IndexNode keeps its storage alive, so an address in such a table is never reused by
// another node while the entry exists. Lookups may pass the storage address directly.
struct IndexNodeIdentityHash {
  using is_transparent = void;
  std::size_t operator()(const IndexNodeStorage* storage) const noexcept {
    return std::hash<const IndexNodeStorage*>{}(storage);
  }
  std::size_t operator()(const IndexNode& node) const noexcept { return (*this)(&node.storage()); }
  std::size_t operator()(IndexNodeView node) const noexcept { return (*this)(&node.storage()); }
};

struct IndexNodeIdentityEqual {
  using is_transparent = void;
  static const IndexNodeStorage* address(const IndexNode& node) noexcept { return &node.storage(); }
  static const IndexNodeStorage* address(IndexNodeView node) noexcept { return &node.storage(); }
  static const IndexNodeStorage* address(const IndexNodeStorage* storage) noexcept { return storage; }
  template <typename Left, typename Right>
  bool operator()(const Left& left, const Right& right) const noexcept {
    return address(left) == address(right);
  }
};

}  // namespace quorrel

// Last, so that the children (which hand out views of IndexNode's handles) see IndexNode whole and
// every user of IndexNode can walk them.
#include "core/index/tree/IndexNodeChildren.h"
