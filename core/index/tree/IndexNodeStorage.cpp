#include "core/index/tree/IndexNodeStorage.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "core/index/tree/IndexNodeChildren.h"
#include "core/index/tree/IndexNodeStorageAllocator.h"

namespace quorrel {
namespace {

bool needsWideDevice(std::uint64_t device) noexcept { return device >= 0xFFFFFFFF; }

// Bytes in front of a name of `length` bytes: one length byte, or the marker and four.
std::size_t namePrefixBytes(std::size_t length) noexcept { return length < 0xFF ? 1 : 1 + sizeof(std::uint32_t); }

// Storages whose last reference is gone and which still have to release what they hold; see
// IndexNodeStorage::release. Trivially destructible so it works during thread exit too.
thread_local constinit const IndexNodeStorage* pendingReleases = nullptr;
thread_local constinit bool drainingReleases = false;

}  // namespace

IndexNodeStorage::IndexNodeStorage(const Fields& fields, std::uint32_t layoutFlags) noexcept
    : flagsAndReferences_(layoutFlags | 1),
      packedHeader_(fields.packedHeader),
      size_(fields.size),
      mtime_(fields.mtime),
      inode_(0) {
  if (packedHeader_.identityKnown()) {
    inode_ = fields.filesystemInode;
    storeDevice(fields.filesystemDevice);
  }
  storeName(fields.name);
}

std::size_t IndexNodeStorage::blockBytes(std::uint32_t layoutFlags, std::size_t nameLength) noexcept {
  static_assert(sizeof(IndexNodeChildren) == sizeof(std::uint64_t));
  const std::size_t bytes = sizeof(IndexNodeStorage) + nameSlotIndex(layoutFlags) * sizeof(std::uint64_t) +
                            namePrefixBytes(nameLength) + nameLength;
  return (bytes + 7) & ~std::size_t{7};
}

// Most storages fit a carved block; those with very long names (a root's path) come from malloc.
void* IndexNodeStorage::allocateBlock(std::size_t bytes) {
  if (bytes <= IndexNodeStorageAllocator::kBlockSizes.back()) {
    return IndexNodeStorageAllocator::allocate(bytes);
  }
  void* memory = std::malloc(bytes);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return memory;
}

void IndexNodeStorage::freeBlock(void* block, std::size_t bytes) noexcept {
  if (bytes <= IndexNodeStorageAllocator::kBlockSizes.back()) {
    IndexNodeStorageAllocator::deallocate(block, bytes);
  } else {
    std::free(block);
  }
}

void IndexNodeStorage::storeName(std::string_view name) noexcept {
  auto* field = static_cast<unsigned char*>(trailingSlot(nameSlotIndex(layoutFlags())));
  if (name.size() < kLongNameMarker) {
    field[0] = static_cast<unsigned char>(name.size());
    std::memcpy(field + 1, name.data(), name.size());
    return;
  }
  const auto length = static_cast<std::uint32_t>(name.size());
  field[0] = kLongNameMarker;
  std::memcpy(field + 1, &length, sizeof length);
  std::memcpy(field + 1 + sizeof length, name.data(), name.size());
}

IndexNodeStorage* IndexNodeStorage::create(Fields fields, IndexNodeChildren children, bool withChildrenSlot) {
  std::uint32_t flags = 0;
  if (withChildrenSlot || !children.empty()) {
    flags |= kChildrenSlotFlag;
  }
  if (fields.packedHeader.identityKnown() && needsWideDevice(fields.filesystemDevice)) {
    flags |= kWideDeviceFlag;
  }
  requireInvariant(fields.name.size() <= std::numeric_limits<std::uint32_t>::max(), "node name longer than 4 GiB");
  void* memory = allocateBlock(blockBytes(flags, fields.name.size()));
  auto* storage = new (memory) IndexNodeStorage(fields, flags);
  if ((flags & kChildrenSlotFlag) != 0) {
    new (storage->trailingSlot(0)) IndexNodeChildren(std::move(children));
  }
  return storage;
}

IndexNodeStorage* IndexNodeStorage::copy() const {
  Fields fields{name(), size_, mtime_, packedHeader_.withoutReservedBit(), 0, 0};
  static_cast<void>(fields.packedHeader.kind());  // stops on kind bits 3
  if (packedHeader_.identityKnown()) {
    fields.filesystemDevice = filesystemDevice();
    fields.filesystemInode = inode_;
  }
  return create(fields, children(), hasChildrenSlot());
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
  const std::size_t bytes = allocatedBytes();
  if ((flags & kChildrenSlotFlag) != 0) {
    mutableChildren().~IndexNodeChildren();  // queues children whose last reference this was
  }
  this->~IndexNodeStorage();
  freeBlock(this, bytes);
}

}  // namespace quorrel
