/*
 * Edits index nodes held as counted references to storage that several handles may share, copying
 * on write. A setter first gets storage that no other handle sees, then writes in place if the new
 * value fits, or builds a replacement from the old fields and children and swaps it in. Adding,
 * replacing or removing a child also adjusts the size and file count of the node that holds it;
 * nothing here passes the change on to nodes above, so callers do that.
 */
#include "core/index/tree/IndexNode.h"

#include <utility>

#include "platform/invariant/CheckedArithmetic.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {
constexpr const char* kSizeOverflow = "node size overflow";
}  // namespace

IndexNode::IndexNode(std::string_view name, std::int64_t size, Timestamp mtime, NodeKind kind,
                     const std::optional<HardlinkID>& filesystemIdentity)
    : reference_(0) {
  // Files and symbolic links get a leaf storage without room for children; a directory gets that
  // room even while empty.
  if (kind != NodeKind::directory) {
    reference_ =
        IndexNodeAddressSpace::referenceOf(IndexNodeStorage::createLeaf(name, size, mtime, kind, filesystemIdentity));
    return;
  }
  IndexNodeStorage::Fields fields{name,
                                  size,
                                  mtime,
                                  PackedNodeKindAndFileCount::make(kind, filesystemIdentity.has_value(), 0),
                                  filesystemIdentity ? filesystemIdentity->dev : 0,
                                  filesystemIdentity ? filesystemIdentity->ino : 0};
  reference_ = IndexNodeAddressSpace::referenceOf(IndexNodeStorage::create(fields, {}, true));
}

IndexNode IndexNode::fromParts(IndexNodeStorage::Fields fields, IndexNodeChildren children) {
  fields.packedHeader = fields.packedHeader.withoutReservedBit();
  // The kind in the header alone decides whether the storage has room for children.
  const bool directory = fields.packedHeader.kind() == NodeKind::directory;
  return IndexNode(IndexNodeStorage::create(fields, std::move(children), directory));
}

IndexNode& IndexNode::operator=(const IndexNode& other) noexcept {
  // Retaining before releasing keeps self-assignment from freeing the storage when this handle
  // holds its last reference.
  other.storagePointer()->retain();
  if (reference_ != 0) {
    IndexNodeStorage::release(storagePointer());
  }
  reference_ = other.reference_;
  return *this;
}

// Takes over the reference that `fresh` was created with, so it is not retained again. Callers
// finish building `fresh` first, because it may be copied from the storage released here;
// references to the old storage must not be used afterwards.
void IndexNode::replaceStorage(IndexNodeStorage* fresh) noexcept {
  const std::uint32_t reference = IndexNodeAddressSpace::referenceOf(fresh);
  IndexNodeStorage::release(storagePointer());
  reference_ = reference;
}

void IndexNode::makeUnique() {
  if (!storagePointer()->isUniquelyReferenced()) {
    replaceStorage(storagePointer()->copy());
  }
}

IndexNodeStorage& IndexNode::mutableStorage() {
  makeUnique();
  return *storagePointer();
}

IndexNodeStorage& IndexNode::storageForChildren() {
  makeUnique();
  if (!storagePointer()->hasChildrenSlot()) {
    // A storage made as a file or symbolic link has no room for children; its copy gets it.
    replaceStorage(IndexNodeStorage::create(storagePointer()->fields(), {}, true));
  }
  return *storagePointer();
}

void IndexNode::setSize(std::int64_t size) {
  IndexNodeStorage& storage = mutableStorage();
  // Storage may be too narrow for the new size. `storage` may dangle once replaced, hence the
  // return.
  if (!storage.canHoldSize(size)) {
    IndexNodeStorage::Fields fields = storage.fields();
    fields.size = size;
    replaceStorage(IndexNodeStorage::create(fields, storage.children(), storage.hasChildrenSlot()));
    return;
  }
  storage.setSize(size);
}

void IndexNode::setFilesystemIdentity(const std::optional<HardlinkID>& identity) {
  IndexNodeStorage& storage = mutableStorage();
  // Relies on an absent identity always fitting, since `identity` is dereferenced below without a
  // check.
  if (!storage.canHoldIdentity(identity)) {
    IndexNodeStorage::Fields fields = storage.fields();
    fields.packedHeader = fields.packedHeader.withIdentityKnown(true);
    fields.filesystemDevice = identity->dev;
    fields.filesystemInode = identity->ino;
    replaceStorage(IndexNodeStorage::create(fields, storage.children(), storage.hasChildrenSlot()));
    return;
  }
  storage.setFilesystemIdentity(identity);
}

// Skips makeUnique: a new storage is built in any case, so copying a shared one first would be
// wasted.
void IndexNode::setName(std::string_view name) {
  IndexNodeStorage::Fields fields = storagePointer()->fields();
  fields.name = name;
  replaceStorage(IndexNodeStorage::create(fields, storagePointer()->children(), storagePointer()->hasChildrenSlot()));
}

void IndexNode::applyChildChange(std::int64_t sizeDelta, std::uint64_t countAdded, std::uint64_t countRemoved) {
  const std::uint64_t own = storagePointer()->fileCount();
  // An unsigned sum that wraps comes out smaller than `own`.
  requireInvariant(own + countAdded >= own, "file count overflow");
  requireInvariant(own + countAdded >= countRemoved, "file count below zero");
  setSize(checkedAdd(storagePointer()->size(), sizeDelta, kSizeOverflow));
  const std::uint64_t count = own + countAdded - countRemoved;
  // Fetched only after setSize, which may have replaced the storage.
  IndexNodeStorage& storage = *storagePointer();
  if (!storage.canHoldFileCount(count)) {
    IndexNodeStorage::Fields fields = storage.fields();
    fields.packedHeader = fields.packedHeader.withFileCount(count);
    replaceStorage(IndexNodeStorage::create(fields, storage.children(), true));
    return;
  }
  storage.setFileCount(count);
}

void IndexNode::setChild(IndexNode child, std::string_view name) {
  requireInvariant(child.name() == name, "child stored under a name it does not carry");
  // Read before the child is moved away. Only the difference is applied: in a node of size 500
  // with 10 files, replacing a child of 100 and 3 by one of 70 and 1 leaves 470 and 8.
  const std::int64_t childSize = child.size();
  const std::uint64_t childCount = child.storagePointer()->fileCount();
  std::optional<IndexNode> replaced = storageForChildren().mutableChildren().insertOrReplace(std::move(child));
  if (replaced) {
    applyChildChange(checkedSubtract(childSize, replaced->size(), kSizeOverflow), childCount, replaced->storagePointer()->fileCount());
  } else {
    applyChildChange(childSize, childCount, 0);
  }
}

void IndexNode::addChild(IndexNode child) {
  requireInvariant(!children().find(child.name()), "child name already present");
  const std::int64_t childSize = child.size();
  const std::uint64_t childCount = child.storagePointer()->fileCount();
  storageForChildren().mutableChildren().insertOrReplace(std::move(child));
  applyChildChange(childSize, childCount, 0);
}

std::optional<IndexNode> IndexNode::removeChild(std::string_view name) {
  // An unknown name returns before storageForChildren, so shared storage is not copied for
  // nothing.
  if (!children().find(name)) {
    return std::nullopt;
  }
  std::optional<IndexNode> removed = storageForChildren().mutableChildren().remove(name);
  // The removed handle still holds its storage, so its totals can be read after the removal.
  applyChildChange(checkedSubtract(std::int64_t{0}, removed->size(), kSizeOverflow), 0, removed->storagePointer()->fileCount());
  return removed;
}

}  // namespace quorrel
