/*
 * Keeps a directory shell's totals and stale marks, looks up paths below it, turns it into an
 * immutable storage and frees it by reference count. Changes of children set `needsSnapshot` and
 * collect until `makeStorage` replaces `cachedSnapshot`. Shells to be freed go through a list per
 * thread, so a deep tree is taken down in a loop.
 */
#include "core/index/builder/ScanBuilderNode.h"

#include <limits>
#include <utility>

#include "platform/invariant/CheckedArithmetic.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// Shells whose last reference is gone and which still have to release what they hold; see
// ScanBuilderNode::release.
thread_local constinit ScanBuilderNode* doomedShells = nullptr;
// True while a `release` further up this thread's stack empties the list; nested calls then only
// queue their shell.
thread_local constinit bool freeingShells = false;

}  // namespace

ScanBuilderNode::ScanBuilderNode(NodeName nodeName, Timestamp modificationDate, SharedItemMetadata itemMetadata,
                                 const std::optional<HardlinkID>& identity, std::optional<IndexNode> counterpart)
    : name(std::move(nodeName)),
      mtime(modificationDate),
      metadata(std::move(itemMetadata)),
      packedHeader(PackedNodeKindAndFileCount::make(NodeKind::directory, false, 0)),
      retainedCounterpart(std::move(counterpart)) {
  setFilesystemIdentity(identity);
}

std::optional<HardlinkID> ScanBuilderNode::filesystemIdentity() const noexcept {
  if (!packedHeader.identityKnown()) {
    return std::nullopt;
  }
  return HardlinkID{filesystemDevice, filesystemInode};
}

void ScanBuilderNode::setFilesystemIdentity(const std::optional<HardlinkID>& identity) noexcept {
  // The zeros are fillers: the bit set below tells an unknown identity from a known device 0 and
  // inode 0.
  filesystemDevice = identity ? identity->dev : 0;
  filesystemInode = identity ? identity->ino : 0;
  packedHeader = packedHeader.withIdentityKnown(identity.has_value());
}

void ScanBuilderNode::markRemovedChildChanged(const NodeName& childName) {
  if (cachedSnapshot) {
    removedChildren.push_back(childName);
  }
}

void ScanBuilderNode::applyRemovedChildChange(const NodeName& childName, std::int64_t sizeDelta,
                                              std::int64_t fileCountDelta) {
  addToTotals(sizeDelta, fileCountDelta);
  markRemovedChildChanged(childName);
}

std::optional<ScanBuilderChild> ScanBuilderNode::descendant(std::span<const std::string_view> components) {
  ScanBuilderNode* shell = this;
  for (std::size_t index = 0; index < components.size(); ++index) {
    const ScanBuilderChild* child = shell->children.find(components[index]);
    if (child == nullptr) {
      return std::nullopt;
    }
    if (child->isMutable()) {
      shell = &child->shell();
      continue;
    }
    // The rest of the path is walked in views of sealed nodes. For a/b/c with a shell a and a
    // sealed b, the outer loop ends at index 1 and the inner one looks up c at index 2.
    std::optional<IndexNodeView> node = child->sealed();
    for (std::size_t rest = index + 1; rest < components.size(); ++rest) {
      node = node->children().find(components[rest]);
      if (!node) {
        return std::nullopt;
      }
    }
    return ScanBuilderChild::immutable(IndexNode(*node));
  }
  return ScanBuilderChild::mutableShell(ScanBuilderNodeRef(shell));
}

const IndexNode& ScanBuilderNode::makeStorage(IndexNodeChildren storageChildren, FilesystemMetadataStore& metadataStore) {
  static_cast<void>(kind());  // stops on kind bits 3
  const bool identityKnown = packedHeader.identityKnown();
  IndexNode storage = IndexNode::fromParts(
      {name.view(), size, mtime, packedHeader, identityKnown ? filesystemDevice : 0, identityKnown ? filesystemInode : 0},
      std::move(storageChildren));
  // The binding moves along with the storage; the record is filed again only when it is new.
  const bool bound = cachedSnapshot && storageBound;
  // Must run before `cachedSnapshot` is overwritten below, as it names the old storage. If
  // `metadata` was replaced, the old binding moves first and the new record is then associated; if
  // not, the move is enough.
  if (bound) {
    metadataStore.transferAssociation(*cachedSnapshot, storage);
  }
  if (metadata && !(bound && metadataBound)) {
    metadataStore.associate(metadata, storage);
  }
  // Stays true after a move even when `metadata` is now null, so the next storage takes the
  // binding along again.
  storageBound = bound || metadata != nullptr;
  metadataBound = metadata != nullptr;
  cachedSnapshot = std::move(storage);
  removedChildren.clear();
  needsSnapshot = false;
  return *cachedSnapshot;
}

void* ScanBuilderNode::operator new(std::size_t bytes) {
  requireInvariant(bytes == sizeof(ScanBuilderNode), "a shell of another size");
  return ScanBuilderRecycledBlocks<sizeof(ScanBuilderNode)>::take();
}

void ScanBuilderNode::operator delete(void* block) noexcept { ScanBuilderRecycledBlocks<sizeof(ScanBuilderNode)>::give(block); }

void ScanBuilderNode::retain(ScanBuilderNode* node) noexcept {
  // A wrap to 0 would let later releases reach 0 while references remain, freeing a shell in use.
  requireInvariant(node->references_ < std::numeric_limits<std::uint32_t>::max(), "shell reference count overflow");
  ++node->references_;
}

void ScanBuilderNode::release(ScanBuilderNode* node) noexcept {
  if (--node->references_ != 0) {
    return;
  }
  node->nextDoomed_ = doomedShells;
  doomedShells = node;
  if (freeingShells) {
    return;
  }
  freeingShells = true;
  while (doomedShells != nullptr) {
    ScanBuilderNode* next = doomedShells;
    // Taken off the list before the delete, which pushes children onto the same head. For a chain
    // a, b, c held only from above, the list holds one shell at a time and the stack stays flat.
    doomedShells = next->nextDoomed_;
    delete next;  // queues the shells among its children whose last reference this was
  }
  freeingShells = false;
}

}  // namespace quorrel
