#include "core/index/tree/IndexNodeStorage.h"

#include <new>
#include <utility>

#include "core/index/tree/IndexNodeChildren.h"
#include "core/index/tree/IndexNodeStorageAllocator.h"

namespace quorrel {
namespace {

bool needsWideDevice(std::uint64_t device) noexcept { return device >= 0xFFFFFFFF; }

// Storages whose last reference is gone and which still have to release what they hold; see
// IndexNodeStorage::release. Trivially destructible so it works during thread exit too.
thread_local constinit const IndexNodeStorage* pendingReleases = nullptr;
thread_local constinit bool drainingReleases = false;

}  // namespace

IndexNodeStorage::IndexNodeStorage(Fields&& fields, std::uint32_t layoutFlags) noexcept
    : flagsAndReferences_(layoutFlags | 1),
      packedHeader_(fields.packedHeader),
      size_(fields.size),
      mtime_(fields.mtime),
      inode_(0),
      name_(std::move(fields.name)) {
  if (packedHeader_.identityKnown()) {
    inode_ = fields.filesystemInode;
    storeDevice(fields.filesystemDevice);
  }
}

std::size_t IndexNodeStorage::blockBytes(std::uint32_t layoutFlags) noexcept {
  std::size_t bytes = sizeof(IndexNodeStorage);
  if ((layoutFlags & kChildrenSlotFlag) != 0) {
    bytes += sizeof(IndexNodeChildren);
  }
  if ((layoutFlags & kWideDeviceFlag) != 0) {
    bytes += sizeof(std::uint64_t);
  }
  return bytes;
}

IndexNodeStorage* IndexNodeStorage::create(Fields fields, IndexNodeChildren children, bool withChildrenSlot) {
  std::uint32_t flags = 0;
  if (withChildrenSlot || !children.empty()) {
    flags |= kChildrenSlotFlag;
  }
  if (fields.packedHeader.identityKnown() && needsWideDevice(fields.filesystemDevice)) {
    flags |= kWideDeviceFlag;
  }
  void* memory = IndexNodeStorageAllocator::allocate(blockBytes(flags));
  auto* storage = new (memory) IndexNodeStorage(std::move(fields), flags);
  if ((flags & kChildrenSlotFlag) != 0) {
    new (storage->trailingSlot(0)) IndexNodeChildren(std::move(children));
  }
  return storage;
}

IndexNodeStorage* IndexNodeStorage::copy() const {
  Fields fields{name_, size_, mtime_, packedHeader_.withoutReservedBit(), 0, 0};
  static_cast<void>(fields.packedHeader.kind());  // stops on kind bits 3
  if (packedHeader_.identityKnown()) {
    fields.filesystemDevice = filesystemDevice();
    fields.filesystemInode = inode_;
  }
  return create(std::move(fields), children(), hasChildrenSlot());
}

void* IndexNodeStorage::trailingSlot(std::size_t index) const noexcept {
  auto* end = const_cast<char*>(static_cast<const char*>(static_cast<const void*>(this))) + sizeof(IndexNodeStorage);
  return end + index * sizeof(std::uint64_t);
}

std::uint64_t* IndexNodeStorage::wideDevice() const noexcept {
  return static_cast<std::uint64_t*>(trailingSlot(hasChildrenSlot() ? 1 : 0));
}

void IndexNodeStorage::storeDevice(std::uint64_t device) noexcept {
  if ((layoutFlags() & kWideDeviceFlag) != 0) {
    device32_ = kWideDeviceMarker;
    *wideDevice() = device;
    return;
  }
  requireInvariant(!needsWideDevice(device), "device number stored without room for it");
  device32_ = static_cast<std::uint32_t>(device);
}

std::uint64_t IndexNodeStorage::filesystemDevice() const noexcept {
  return device32_ == kWideDeviceMarker ? *wideDevice() : device32_;
}

std::optional<HardlinkID> IndexNodeStorage::filesystemIdentity() const noexcept {
  if (!packedHeader_.identityKnown()) {
    return std::nullopt;
  }
  return HardlinkID{filesystemDevice(), inode_};
}

bool IndexNodeStorage::canHoldDevice(std::uint64_t device) const noexcept {
  return !needsWideDevice(device) || (layoutFlags() & kWideDeviceFlag) != 0;
}

void IndexNodeStorage::setFilesystemIdentity(const std::optional<HardlinkID>& identity) noexcept {
  inode_ = identity ? identity->ino : 0;
  storeDevice(identity ? identity->dev : 0);
  packedHeader_ = packedHeader_.withIdentityKnown(identity.has_value());
}

const IndexNodeChildren& IndexNodeStorage::children() const noexcept {
  static const IndexNodeChildren kNoChildren;
  if (!hasChildrenSlot()) {
    return kNoChildren;
  }
  return *std::launder(static_cast<const IndexNodeChildren*>(trailingSlot(0)));
}

IndexNodeChildren& IndexNodeStorage::mutableChildren() noexcept {
  requireInvariant(hasChildrenSlot(), "children written on a storage without a children slot");
  return *std::launder(static_cast<IndexNodeChildren*>(trailingSlot(0)));
}

void IndexNodeStorage::retain() const noexcept {
  const std::uint32_t before = flagsAndReferences_.fetch_add(1, std::memory_order_relaxed);
  requireInvariant((before & kReferenceMask) < kReferenceMask - 1, "index node reference count overflow");
}

void IndexNodeStorage::release(const IndexNodeStorage* storage) noexcept {
  const std::uint32_t before = storage->flagsAndReferences_.fetch_sub(1, std::memory_order_acq_rel);
  if ((before & kReferenceMask) != 1) {
    return;
  }
  auto* dead = const_cast<IndexNodeStorage*>(storage);
  dead->nextPendingRelease_ = pendingReleases;
  pendingReleases = dead;
  if (drainingReleases) {
    return;
  }
  drainingReleases = true;
  while (pendingReleases != nullptr) {
    auto* next = const_cast<IndexNodeStorage*>(pendingReleases);
    pendingReleases = next->nextPendingRelease_;
    next->destroy();
  }
  drainingReleases = false;
}

void IndexNodeStorage::destroy() noexcept {
  const std::uint32_t flags = layoutFlags();
  if ((flags & kChildrenSlotFlag) != 0) {
    mutableChildren().~IndexNodeChildren();  // queues children whose last reference this was
  }
  this->~IndexNodeStorage();
  IndexNodeStorageAllocator::deallocate(this, blockBytes(flags));
}

}  // namespace quorrel
