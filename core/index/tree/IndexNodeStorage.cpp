/*
 * Lays a node out in one block: a fixed head, whose atomic word holds the flags, kind, name length
 * and reference count, followed by slots whose presence and width the flags decide. create and
 * createLeaf choose the narrowest layout that fits the values, and later reads and writes find
 * their slots through the same flags. The setters stay within the widths chosen at creation, so a
 * caller asks the canHold methods first and makes another storage when the answer is no. The flags
 * and the name length also give the block's size back when the last release destroys it.
 */
#include "core/index/tree/IndexNodeStorage.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "core/index/tree/IndexNodeChildren.h"
#include "core/index/tree/IndexNodeDeviceTable.h"
#include "core/index/tree/IndexNodeStorageAllocator.h"
#include "platform/memory/MallocGoodSize.h"

namespace quorrel {
namespace {

bool fitsNarrowNumber(std::uint64_t number) noexcept { return number <= std::numeric_limits<std::uint32_t>::max(); }
// The sign is tested first: cast to unsigned, a negative size would be a huge number. Negative
// sizes therefore get the wide slot.
bool fitsNarrowSize(std::int64_t size) noexcept { return size >= 0 && fitsNarrowNumber(static_cast<std::uint64_t>(size)); }
bool fitsShortSize(std::int64_t size) noexcept { return size >= 0 && size <= std::numeric_limits<std::uint16_t>::max(); }
bool fitsNarrowIdentity(const HardlinkID& identity) noexcept {
  return fitsNarrowNumber(identity.dev) && fitsNarrowNumber(identity.ino);
}

// A device number keeps the minor's low byte in bits 0-7 and the major from bit 8; a major below
// 512 and a minor below 128 (every ordinary disk, partition and volume manager device) pack into
// 16 bits. Both directions are plain bit moves, so a number that round-trips is kept exactly.
std::uint16_t compactDevice(std::uint64_t device) noexcept {
  // Drops bit 7 and closes the gap: device 0x803 gives 3 from the low bits and 8 << 7 from the
  // high ones, so 0x403. expandedDevice turns 0x403 back into 0x803.
  return static_cast<std::uint16_t>((device & 0x7F) | ((device >> 8) << 7));
}
std::uint64_t expandedDevice(std::uint16_t compact) noexcept {
  return (std::uint64_t{compact} & 0x7F) | (std::uint64_t{compact} >> 7 << 8);
}
bool fitsCompactIdentity(const HardlinkID& identity) noexcept {
  // The mask admits bits 0 to 6 and 8 to 16, the ones compactDevice keeps. Device 0x880 has bit 7
  // set and is refused; packed, it would read back as 0x800.
  return (identity.dev & ~std::uint64_t{0x1FF7F}) == 0 && fitsNarrowNumber(identity.ino);
}

// The indexed form: the device's index in the top 4 bits, the inode in the other 28.
constexpr unsigned kIndexedInodeBits = 28;
static_assert(IndexNodeDeviceTable::kCapacity <= std::size_t{1} << (32 - kIndexedInodeBits));
// Beyond every indexed form. A plain number rather than an optional, which every storage made
// with an identity would pass through the stack and read back wider than it was written.
constexpr std::uint64_t kNotIndexed = std::uint64_t{1} << 32;
// The indexed form of `identity`, or kNotIndexed for an inode from 2^28 or a device the table has
// no room for.
std::uint64_t indexedIdentity(const HardlinkID& identity) noexcept {
  // The inode is tested before the device is looked up, so an inode too large for this form does
  // not use up a table slot for its device.
  if (identity.ino >> kIndexedInodeBits != 0) {
    return kNotIndexed;
  }
  const std::optional<std::uint8_t> index = IndexNodeDeviceTable::shared().indexOf(identity.dev);
  if (!index) {
    return kNotIndexed;
  }
  // Device index 1 with inode 5 gives 0x10000005. The largest result, index 15 with all 28 inode
  // bits set, is 2^32 - 1, just below kNotIndexed.
  return std::uint64_t{*index} << kIndexedInodeBits | identity.ino;
}
HardlinkID expandedIndexedIdentity(std::uint32_t indexed) noexcept {
  const auto index = static_cast<std::uint8_t>(indexed >> kIndexedInodeBits);
  return {IndexNodeDeviceTable::shared().deviceAt(index), indexed & ((std::uint32_t{1} << kIndexedInodeBits) - 1)};
}

// Every storage is 4-byte aligned, and so rounded.
std::size_t roundedBlockBytes(std::size_t bytes) noexcept { return (bytes + 3) & ~std::size_t{3}; }

struct FreeHeapName {
  void operator()(char* name) const noexcept { std::free(name); }
};

// Storages whose last reference is gone and which still have to release what they hold; see
// IndexNodeStorage::release. Trivially destructible so it works during thread exit too.
thread_local constinit const IndexNodeStorage* pendingReleases = nullptr;
thread_local constinit bool drainingReleases = false;

}  // namespace

// The word is set before anything else because the setters below find their slots through its
// flags. The 1 is the first reference, which belongs to whoever asked for the storage. The
// children slot, if the flags call for one, must have been constructed in the block already.
IndexNodeStorage::IndexNodeStorage(const Fields& fields, std::uint32_t word, char* heapName, std::uint64_t indexed) noexcept
    : flagsAndReferences_(word | 1) {
  setMtime(fields.mtime);
  setSize(fields.size);
  // Without a children slot the count is 0 or 1, and a flag already in the word tells which.
  if ((word & kChildrenSlotFlag) != 0) {
    setFileCount(fields.packedHeader.fileCount());
  }
  if (fields.packedHeader.identityKnown()) {
    storeIdentityNumbers(fields.filesystemDevice, fields.filesystemInode, indexed);
  }
  storeName(fields.name, heapName);
}

// Chooses the layout from the values. createLeaf makes the same choices on its own for leaves, so
// a change to the rules here has to be made there too.
std::uint32_t IndexNodeStorage::layoutFlagsFor(const Fields& fields, bool withChildrenSlot, std::uint64_t indexed) noexcept {
  const PackedNodeKindAndFileCount header = fields.packedHeader;
  std::uint32_t flags = static_cast<std::uint32_t>(header.kind()) << kKindShift;
  // A count above 1 has no place but the slot, so it forces one even on a node without children.
  if (withChildrenSlot || header.fileCount() > 1) {
    flags |= kChildrenSlotFlag;
    if (header.kind() == NodeKind::directory && fitsNarrowNumber(header.fileCount())) {
      flags |= kNarrowFileCountFlag;
    }
  } else if (header.fileCount() == 1) {
    flags |= kFileCountOneFlag;
  }
  if (!fitsNarrowSize(fields.size)) {
    flags |= kWideSizeFlag;
  } else if (fitsShortSize(fields.size)) {
    // Both size flags together mean that there is no size slot and the size is 0. One flag alone
    // means two bytes or eight, and neither means four: 0 takes no room, 65535 two bytes, 65536
    // four, and 2^32 eight.
    flags |= fields.size == 0 ? kSizeWidthFlags : kShortSizeFlag;
  }
  if (header.identityKnown()) {
    flags |= kIdentityKnownFlag;
    const HardlinkID identity{fields.filesystemDevice, fields.filesystemInode};
    // Tried from the narrowest form to the widest: 4 bytes indexed, 6 compact, 8 narrow, 16 wide.
    flags |= indexed != kNotIndexed          ? kIndexedIdentityFlag
             : fitsCompactIdentity(identity) ? kCompactIdentityFlags
             : fitsNarrowIdentity(identity)  ? kIdentityFlag
                                             : kWideIdentityFlag;
  }
  return flags;
}

// Every storage is a carved block (they must lie in the node range), so a name that would make
// the block larger than the largest carved size is kept in a heap block of its own.
bool IndexNodeStorage::keepsNameInBlock(std::uint32_t layoutFlags, std::size_t nameLength) noexcept {
  const std::size_t bytes = sizeof(IndexNodeStorage) + nameSlotOffset(layoutFlags) + nameLength;
  return nameLength < kLongNameMarker && roundedBlockBytes(bytes) <= IndexNodeStorageAllocator::kLargestBlockBytes;
}

// The block's size is not stored anywhere: destroy works it out again with this method to free the
// block. The result must therefore follow from the flags and the name length alone, and both must
// stay as they were at creation.
std::size_t IndexNodeStorage::blockBytes(std::uint32_t layoutFlags, std::size_t nameLength) noexcept {
  static_assert(sizeof(IndexNodeChildren) == sizeof(std::uint32_t));
  const std::size_t front = sizeof(IndexNodeStorage) + nameSlotOffset(layoutFlags);
  // size() reads four bytes at the size slot, whatever its width.
  const std::size_t sizeRead = sizeof(IndexNodeStorage) + sizeSlotOffset(layoutFlags) + sizeof(std::uint32_t);
  // With a short or absent size and a short name, the four-byte read could run past the end of the
  // block, so the block is made large enough for it.
  const std::size_t inBlock = std::max(roundedBlockBytes(front + nameLength), sizeRead);
  if (nameLength < kLongNameMarker && inBlock <= IndexNodeStorageAllocator::kLargestBlockBytes) [[likely]] {
    return inBlock;
  }
  // A heap name leaves a fixed part in the block: its 32-bit length and the pointer to its bytes.
  return roundedBlockBytes(front + sizeof(std::uint32_t) + sizeof(char*));
}

std::size_t IndexNodeStorage::allocatedBytes() const noexcept {
  const std::size_t length = name().size();
  return blockBytes(layoutFlags(), length) + (heapName() != nullptr ? mallocGoodSize(length) : 0);
}

// freeBlock chooses the allocator by the same flag, so a storage has to keep its children-slot
// flag from creation to the end.
void* IndexNodeStorage::allocateBlock(std::size_t bytes, std::uint32_t layoutFlags) {
  return (layoutFlags & kChildrenSlotFlag) != 0 ? IndexNodeStorageAllocator::Folders::allocate(bytes)
                                                : IndexNodeStorageAllocator::Leaves::allocate(bytes);
}

void IndexNodeStorage::freeBlock(void* block, std::size_t bytes, std::uint32_t layoutFlags) noexcept {
  if ((layoutFlags & kChildrenSlotFlag) != 0) {
    IndexNodeStorageAllocator::Folders::deallocate(block, bytes);
  } else {
    IndexNodeStorageAllocator::Leaves::deallocate(block, bytes);
  }
}

// Writes a short name's bytes alone, their count being in the word already. For a heap name it
// writes the length and the pointer, and from then on the storage owns those bytes until destroy
// frees them.
void IndexNodeStorage::storeName(std::string_view name, char* heapName) noexcept {
  auto* field = static_cast<char*>(trailingSlot(nameSlotOffset(layoutFlags())));
  if (heapName == nullptr) {
    std::memcpy(field, name.data(), name.size());
    return;
  }
  const auto length = static_cast<std::uint32_t>(name.size());
  std::memcpy(field, &length, sizeof length);
  // Copied bytewise because a storage is aligned to 4 bytes, which is less than a 64-bit pointer
  // needs for a direct store.
  std::memcpy(field + sizeof length, &heapName, sizeof heapName);
}

std::string_view IndexNodeStorage::longName(const char* field) noexcept {
  std::uint32_t length = 0;
  const char* bytes = nullptr;
  std::memcpy(&length, field, sizeof length);
  std::memcpy(&bytes, field + sizeof length, sizeof bytes);
  return {bytes, length};
}

// The marker in the length field tells the two forms apart; null means that the name's bytes lie
// in the block and there is nothing to free.
char* IndexNodeStorage::heapName() const noexcept {
  const std::uint32_t word = flagsAndReferences_.load(std::memory_order_relaxed);
  if ((word & kNameLengthBits) >> kNameLengthShift != kLongNameMarker) {
    return nullptr;
  }
  char* bytes = nullptr;
  std::memcpy(&bytes, static_cast<const char*>(trailingSlot(nameSlotOffset(word))) + sizeof(std::uint32_t), sizeof bytes);
  return bytes;
}

// Copies the name and takes over the children, so nothing in the new storage points into the
// fields it was given. Both allocations come before the constructor, which cannot fail.
IndexNodeStorage* IndexNodeStorage::create(Fields fields, IndexNodeChildren children, bool withChildrenSlot) {
  // Looked up once and handed on, so that the layout chosen and the number stored rest on the same
  // answer.
  const std::uint64_t indexed = fields.packedHeader.identityKnown()
                                    ? indexedIdentity({fields.filesystemDevice, fields.filesystemInode})
                                    : kNotIndexed;
  const std::uint32_t flags = layoutFlagsFor(fields, withChildrenSlot || !children.empty(), indexed);
  const std::size_t length = fields.name.size();
  requireInvariant(length <= std::numeric_limits<std::uint32_t>::max(), "node name longer than 4 GiB");
  // Owned here until the constructor takes it, so that the name is freed if allocating the block
  // throws.
  std::unique_ptr<char, FreeHeapName> heapName;
  if (!keepsNameInBlock(flags, length)) {
    heapName.reset(static_cast<char*>(std::malloc(length)));
    if (heapName == nullptr) {
      throw std::bad_alloc();
    }
    std::memcpy(heapName.get(), fields.name.data(), length);
  }
  void* memory = allocateBlock(blockBytes(flags, length), flags);
  if ((flags & kChildrenSlotFlag) != 0) {
    // The count slot must exist before the constructor stores the count.
    new (static_cast<char*>(memory) + sizeof(IndexNodeStorage) + kChildrenSlotOffset) IndexNodeChildren(std::move(children));
  }
  const std::uint32_t wordLength = heapName == nullptr ? static_cast<std::uint32_t>(length) : kLongNameMarker;
  return new (memory) IndexNodeStorage(fields, flags | wordLength << kNameLengthShift, heapName.release(), indexed);
}

// A shorter way to what create makes for a node that is not a directory: the file count is always
// 1 and there is no children slot, so the flags and offsets are worked out once from the
// arguments. Names that need a heap block are left to create.
IndexNodeStorage* IndexNodeStorage::createLeaf(std::string_view name, std::int64_t size, Timestamp mtime, NodeKind kind,
                                               const std::optional<HardlinkID>& identity) {
  requireInvariant(kind != NodeKind::directory, "a leaf storage made for a directory");
  const std::uint64_t indexed = identity ? indexedIdentity(*identity) : kNotIndexed;
  const NodeKind checkedKind = PackedNodeKindAndFileCount::make(kind, false, 1).kind();  // stops on kind bits 3
  std::uint32_t flags = static_cast<std::uint32_t>(checkedKind) << kKindShift | kFileCountOneFlag;
  if (!fitsNarrowSize(size)) {
    flags |= kWideSizeFlag;
  } else if (fitsShortSize(size)) {
    flags |= size == 0 ? kSizeWidthFlags : kShortSizeFlag;
  }
  if (identity) {
    flags |= kIdentityKnownFlag | (indexed != kNotIndexed          ? kIndexedIdentityFlag
                                   : fitsCompactIdentity(*identity) ? kCompactIdentityFlags
                                   : fitsNarrowIdentity(*identity)  ? kIdentityFlag
                                                                    : kWideIdentityFlag);
  }
  const std::size_t length = name.size();
  const SlotOffsets& offsets = slotOffsets(flags);
  // keepsNameInBlock and blockBytes at once, from the offsets looked up once.
  const std::size_t withName = roundedBlockBytes(sizeof(IndexNodeStorage) + offsets.name + length);
  if (length >= kLongNameMarker || withName > IndexNodeStorageAllocator::kLargestBlockBytes) [[unlikely]] {
    const Fields fields{name,         size, mtime, PackedNodeKindAndFileCount::make(kind, identity.has_value(), 1),
                        identity ? identity->dev : 0, identity ? identity->ino : 0};
    return create(fields, {}, false);
  }
  const std::size_t sizeRead = sizeof(IndexNodeStorage) + offsets.size + sizeof(std::uint32_t);
  // Has to be the size blockBytes gives for these flags and this length, because destroy frees the
  // block by that. Leaves is the allocator freeBlock chooses when the children-slot flag is clear.
  void* memory = IndexNodeStorageAllocator::Leaves::allocate(std::max(withName, sizeRead));
  auto* storage = new (memory) IndexNodeStorage(flags | static_cast<std::uint32_t>(length) << kNameLengthShift, mtime);
  // The size's width is known here: stored without setSize's checks of it.
  void* sizeSlot = storage->trailingSlot(offsets.size);
  if ((flags & kSizeWidthFlags) == kShortSizeFlag) {
    const auto small = static_cast<std::uint16_t>(size);
    std::memcpy(sizeSlot, &small, sizeof small);
  } else if ((flags & kSizeWidthFlags) == 0) {
    const auto narrow = static_cast<std::uint32_t>(size);
    std::memcpy(sizeSlot, &narrow, sizeof narrow);
  } else if ((flags & kSizeWidthFlags) == kWideSizeFlag) {
    // The remaining case, both flags set, is size 0, which has no slot to write.
    std::memcpy(sizeSlot, &size, sizeof size);
  }
  if (indexed != kNotIndexed) {
    const auto narrow = static_cast<std::uint32_t>(indexed);
    std::memcpy(storage->trailingSlot(offsets.identity), &narrow, sizeof narrow);
  } else if (identity) {
    storage->storeIdentityNumbers(identity->dev, identity->ino, indexed);
  }
  std::memcpy(storage->trailingSlot(offsets.name), name.data(), length);
  return storage;
}

// The name is a view into this storage, so the result must not outlive it.
IndexNodeStorage::Fields IndexNodeStorage::fields() const noexcept {
  const HardlinkID identity = storedIdentityNumbers();
  return {name(), size(), mtime(), packedHeader(), identity.dev, identity.ino};
}

// The slot is asked for even when there are no children, so the copy of an empty folder can still
// take some.
IndexNodeStorage* IndexNodeStorage::copy() const {
  Fields copied = fields();
  if (!hasChildrenSlot() || !fitsShortSize(copied.size)) {
    return create(copied, children(), hasChildrenSlot());
  }
  // A copy is made to be edited, and an edit below a folder changes its size: the copy keeps room
  // for any size below 2^32, so that a size past 64 KiB does not take yet another copy.
  const std::int64_t size = copied.size;
  copied.size = std::int64_t{1} << 16;
  IndexNodeStorage* fresh = create(copied, children(), true);
  fresh->setSize(size);
  return fresh;
}

PackedNodeKindAndFileCount IndexNodeStorage::packedHeader() const noexcept {
  const std::uint32_t flags = layoutFlags();
  return PackedNodeKindAndFileCount::make(kind(), (flags & kIdentityKnownFlag) != 0, fileCount());
}

// The two steps are not one: a thread reading the word between them would see the masked bits as
// zero. Bits outside the mask are dropped, so a caller cannot disturb the neighbouring fields.
void IndexNodeStorage::replaceFlagBits(std::uint32_t mask, std::uint32_t bits) noexcept {
  // Atomic, so the reference count that shares the word is never written with a stale value.
  flagsAndReferences_.fetch_and(~mask, std::memory_order_relaxed);
  flagsAndReferences_.fetch_or(bits & mask, std::memory_order_relaxed);
}

void IndexNodeStorage::setKind(NodeKind kind) noexcept {
  const auto bits = static_cast<std::uint32_t>(PackedNodeKindAndFileCount{}.withKind(kind).kind());
  replaceFlagBits(kKindBits, bits << kKindShift);
}

// Without a children slot there is just a flag to tell 1 from 0. With one, the count is limited to
// 2^32 - 1 when the narrow flag is set.
bool IndexNodeStorage::canHoldFileCount(std::uint64_t fileCount) const noexcept {
  const std::uint32_t flags = layoutFlags();
  if ((flags & kChildrenSlotFlag) == 0) {
    return fileCount <= 1;
  }
  return (flags & kNarrowFileCountFlag) == 0 || fitsNarrowNumber(fileCount);
}

void IndexNodeStorage::setFileCount(std::uint64_t fileCount) noexcept {
  static_cast<void>(PackedNodeKindAndFileCount{}.withFileCount(fileCount));  // stops beyond 60 bits
  // The slot's width was settled at creation, and a count too large for it would be cut short, so
  // the process stops instead.
  requireInvariant(canHoldFileCount(fileCount), "file count stored without room for it");
  if (!hasChildrenSlot()) {
    replaceFlagBits(kFileCountOneFlag, fileCount == 1 ? kFileCountOneFlag : 0);
    return;
  }
  if ((layoutFlags() & kNarrowFileCountFlag) != 0) {
    const auto narrow = static_cast<std::uint32_t>(fileCount);
    std::memcpy(trailingSlot(kFileCountSlotOffset), &narrow, sizeof narrow);
    return;
  }
  std::memcpy(trailingSlot(kFileCountSlotOffset), &fileCount, sizeof fileCount);
}

// Changes the identity flag but not the identity numbers, and no slot widths: a storage made with
// a narrow file count keeps it whatever kind it is given, so the new count must fit.
void IndexNodeStorage::setPackedHeader(PackedNodeKindAndFileCount header) noexcept {
  setKind(header.kind());
  replaceFlagBits(kIdentityKnownFlag, header.identityKnown() ? kIdentityKnownFlag : 0);
  setFileCount(header.fileCount());
}

bool IndexNodeStorage::canHoldSize(std::int64_t size) const noexcept {
  switch (layoutFlags() & kSizeWidthFlags) {
    case 0:
      return fitsNarrowSize(size);
    case kShortSizeFlag:
      return fitsShortSize(size);
    case kWideSizeFlag:
      return true;
    default:
      // Both flags set: there is no slot, so 0 is the one size it can hold.
      return size == 0;
  }
}

// Stops the process when the size does not fit the slot, rather than cut it short. The four-byte
// slot takes 0 to 2^32 - 1, the two-byte one up to 65535.
void IndexNodeStorage::setSize(std::int64_t size) noexcept {
  requireInvariant(canHoldSize(size), "node size stored without room for it");
  void* slot = trailingSlot(sizeSlotOffset(layoutFlags()));
  switch (layoutFlags() & kSizeWidthFlags) {
    case 0: {
      const auto narrow = static_cast<std::uint32_t>(size);
      std::memcpy(slot, &narrow, sizeof narrow);
      return;
    }
    case kShortSizeFlag: {
      const auto small = static_cast<std::uint16_t>(size);
      std::memcpy(slot, &small, sizeof small);
      return;
    }
    case kWideSizeFlag:
      std::memcpy(slot, &size, sizeof size);
      return;
    default:
      return;
  }
}

// Writes the form the storage's flags name, not the narrowest one for these numbers. indexed
// matters for the indexed form alone; the other forms ignore it and use device and inode.
void IndexNodeStorage::storeIdentityNumbers(std::uint64_t device, std::uint64_t inode, std::uint64_t indexed) noexcept {
  auto* slot = static_cast<char*>(trailingSlot(identitySlotOffset(layoutFlags())));
  switch (layoutFlags() & kIdentitySlotFlags) {
    case kWideIdentityFlag: {
      const std::uint64_t numbers[] = {device, inode};
      std::memcpy(slot, numbers, sizeof numbers);
      return;
    }
    case kIndexedIdentityFlag: {
      requireInvariant(indexed != kNotIndexed, "identity stored without room for it");
      const auto narrow = static_cast<std::uint32_t>(indexed);
      std::memcpy(slot, &narrow, sizeof narrow);
      return;
    }
    case kCompactIdentityFlags: {
      requireInvariant(fitsCompactIdentity({device, inode}), "identity stored without room for it");
      const std::uint16_t compact = compactDevice(device);
      const auto narrowInode = static_cast<std::uint32_t>(inode);
      std::memcpy(slot, &compact, sizeof compact);
      // The inode follows the two-byte device directly, at an offset that is not a multiple of
      // four, hence the bytewise copy.
      std::memcpy(slot + sizeof compact, &narrowInode, sizeof narrowInode);
      return;
    }
    case kIdentityFlag: {
      requireInvariant(fitsNarrowIdentity({device, inode}), "identity stored without room for it");
      const std::uint32_t numbers[] = {static_cast<std::uint32_t>(device), static_cast<std::uint32_t>(inode)};
      std::memcpy(slot, numbers, sizeof numbers);
      return;
    }
    default:
      requireInvariant(false, "identity stored without room for it");
  }
}

// Undoes storeIdentityNumbers. It does not look at the identity-known flag: a storage whose
// identity was cleared gives the zeros left in its slot, and one without a slot gives zeros as
// well.
HardlinkID IndexNodeStorage::storedIdentityNumbers() const noexcept {
  const auto* slot = static_cast<const char*>(trailingSlot(identitySlotOffset(layoutFlags())));
  switch (layoutFlags() & kIdentitySlotFlags) {
    case kWideIdentityFlag: {
      std::uint64_t numbers[2] = {};
      std::memcpy(numbers, slot, sizeof numbers);
      return {numbers[0], numbers[1]};
    }
    case kIndexedIdentityFlag: {
      std::uint32_t indexed = 0;
      std::memcpy(&indexed, slot, sizeof indexed);
      return expandedIndexedIdentity(indexed);
    }
    case kCompactIdentityFlags: {
      std::uint16_t compact = 0;
      std::uint32_t inode = 0;
      std::memcpy(&compact, slot, sizeof compact);
      std::memcpy(&inode, slot + sizeof compact, sizeof inode);
      return {expandedDevice(compact), inode};
    }
    case kIdentityFlag: {
      std::uint32_t numbers[2] = {};
      std::memcpy(numbers, slot, sizeof numbers);
      return {numbers[0], numbers[1]};
    }
    default:
      return {0, 0};
  }
}

std::uint64_t IndexNodeStorage::filesystemDevice() const noexcept { return storedIdentityNumbers().dev; }

std::uint64_t IndexNodeStorage::filesystemInode() const noexcept { return storedIdentityNumbers().ino; }

// The flag decides, not the numbers, so a known identity of 0 and 0 differs from an unknown one.
std::optional<HardlinkID> IndexNodeStorage::filesystemIdentity() const noexcept {
  if ((layoutFlags() & kIdentityKnownFlag) == 0) {
    return std::nullopt;
  }
  return storedIdentityNumbers();
}

bool IndexNodeStorage::canHoldIdentity(const std::optional<HardlinkID>& identity) const noexcept {
  switch (layoutFlags() & kIdentitySlotFlags) {
    case kWideIdentityFlag:
      return true;
    case kIndexedIdentityFlag:
      // The question itself can give a new device a slot in the shared table. A later
      // setFilesystemIdentity with the same identity then finds it there.
      return !identity || indexedIdentity(*identity) != kNotIndexed;
    case kCompactIdentityFlags:
      return !identity || fitsCompactIdentity(*identity);
    case kIdentityFlag:
      return !identity || fitsNarrowIdentity(*identity);
    default:
      return !identity;
  }
}

void IndexNodeStorage::setFilesystemIdentity(const std::optional<HardlinkID>& identity) noexcept {
  // Clearing overwrites the old numbers with zeros if there is a slot, and has nothing to write if
  // there is none. An identity given to a storage without a slot stops the process in
  // storeIdentityNumbers.
  if (identity || (layoutFlags() & kIdentitySlotFlags) != 0) {
    const HardlinkID numbers = identity.value_or(HardlinkID{0, 0});
    const bool indexedSlot = (layoutFlags() & kIdentitySlotFlags) == kIndexedIdentityFlag;
    // When an indexed slot is cleared, device 0 has index 0 and the inode is 0, so the stored
    // number is plain 0.
    storeIdentityNumbers(numbers.dev, numbers.ino, indexedSlot ? indexedIdentity(numbers) : kNotIndexed);
  }
  replaceFlagBits(kIdentityKnownFlag, identity ? kIdentityKnownFlag : 0);
}

const IndexNodeChildren& IndexNodeStorage::children() const noexcept {
  // One empty set shared by all storages without a slot, so that callers get a valid reference and
  // need not test for the slot.
  static const IndexNodeChildren kNoChildren;
  if (!hasChildrenSlot()) {
    return kNoChildren;
  }
  return *std::launder(static_cast<const IndexNodeChildren*>(trailingSlot(kChildrenSlotOffset)));
}

IndexNodeChildren& IndexNodeStorage::mutableChildren() noexcept {
  requireInvariant(hasChildrenSlot(), "children written on a storage without a children slot");
  return *std::launder(static_cast<IndexNodeChildren*>(trailingSlot(kChildrenSlotOffset)));
}

void IndexNodeStorage::retain() const noexcept { ReferenceCount::retain(flagsAndReferences_, this); }

// Destroying a folder releases its children, and doing that by recursion could exhaust the stack
// on a deep tree. Instead each dead storage joins a list of its thread, and the outermost call
// empties it. With a holding b holding c, destroying a puts b on the list, and destroying b puts c
// there, while the stack stays equally shallow.
void IndexNodeStorage::release(const IndexNodeStorage* storage) noexcept {
  if (!ReferenceCount::release(storage->flagsAndReferences_, storage)) {
    return;
  }
  auto* dead = const_cast<IndexNodeStorage*>(storage);
  // The list runs through the field of the modification time, which nobody reads once the last
  // reference is gone, so queueing allocates nothing and cannot fail.
  std::memcpy(dead->mtimeOrNextRelease_, &pendingReleases, sizeof pendingReleases);
  pendingReleases = dead;
  // Called from within a destroy further up the stack; the loop there will reach this storage.
  if (drainingReleases) {
    return;
  }
  drainingReleases = true;
  while (pendingReleases != nullptr) {
    auto* next = const_cast<IndexNodeStorage*>(pendingReleases);
    // The link is read before destroy, which frees the block it lies in. The list is then in order
    // again for the children destroy adds to it.
    std::memcpy(&pendingReleases, next->mtimeOrNextRelease_, sizeof pendingReleases);
    next->destroy();
  }
  drainingReleases = false;
}

void IndexNodeStorage::destroy() noexcept {
  const std::uint32_t flags = layoutFlags();
  // Worked out first, since it needs the name length from the word, which is gone once the
  // destructor has run.
  const std::size_t bytes = blockBytes(flags, name().size());
  if (char* name = heapName(); name != nullptr) {
    std::free(name);
  }
  if ((flags & kChildrenSlotFlag) != 0) {
    // The children were constructed separately in the memory behind the storage, so the storage's
    // own destructor does not cover them.
    mutableChildren().~IndexNodeChildren();  // queues children whose last reference this was
  }
  this->~IndexNodeStorage();
  freeBlock(this, bytes, flags);
}

}  // namespace quorrel
