#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/PackedNodeKindAndFileCount.h"
#include "core/index/tree/WordReferenceCount.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class IndexNodeChildren;

// One node of an index tree: name, size, modification date, children keyed by name, device and
// inode (kept only while the identity is known), kind and file count. Storages are shared between
// tree versions through IndexNode handles and freed with their last reference, on whichever thread
// drops it.
//
// A storage reachable from a published tree is never written again: writers hold the only
// reference, or copy first (IndexNode's copy-on-write). The setters below are for such writers.
//
// Layout, because trees hold one storage per scanned item: a 12-byte core (a 32-bit word packing
// the reference count, the name's length, the kind, the identity-known bit and seven layout flags;
// then the date), followed by slots that only the storages needing them carry, in this order:
//   children     storages made as directories (or given a file count above 1): the 4-byte
//                reference of their children block (IndexNodeChildren), with
//   file count   the slot after it: 4 bytes in a storage made as a directory with a count below
//                2^32, else 8; without children the count is 0 or 1 and kept as a flag
//   size         none for size 0, 2 bytes below 2^16 (most files), 4 below 2^32, else 8; a size
//                the slot has no room for takes a new storage (IndexNode), rarely needed, as most
//                sizes are set once
//   identity     device and inode: 4 bytes (the device's 4-bit index in IndexNodeDeviceTable, an
//                inode below 2^28) for the first 15 devices the process meets, and device 0; else
//                6 bytes (a 16-bit device, an inode of up to 32 bits) for the devices of ordinary
//                disks and partitions (major below 512, minor below 128); else 8 bytes (32 bits
//                each); else 16 (64 bits each); none while the identity is unknown
// and last the name's bytes, their length in the word. A name of 255 bytes and more, or one that
// would make the block larger than the largest carved size (256 bytes), has the length 255 there
// and in its slot its real 4-byte length and the address of its own heap block. The block is
// rounded up to 4 bytes: the children slot is an object of 4 bytes and every other field is copied
// in and out, so no storage needs more alignment than its word. A name kept in its node costs no
// pointer, header or block of its own, and lives and dies with the node, so renames and removals
// leave nothing behind. The packed word's reserved bit is not kept: every storage reads it as 0.
//
// The word counts up to 2^14 - 2 holders, which nearly every storage keeps to. One held by more
// has its count moved to a process-wide table, the word marked as counted there; the count comes
// back into the word when it falls to half the word's range, so a storage held about as often as
// the limit does not go to the table on every change.
class IndexNodeStorage {
 public:
  struct Fields {
    std::string_view name;  // copied into the storage
    std::int64_t size = 0;
    Timestamp mtime{};
    PackedNodeKindAndFileCount packedHeader;
    std::uint64_t filesystemDevice = 0;  // stored only when the identity bit is set
    std::uint64_t filesystemInode = 0;   // likewise
  };

  IndexNodeStorage(const IndexNodeStorage&) = delete;
  IndexNodeStorage& operator=(const IndexNodeStorage&) = delete;

  // A new storage with one reference. It gets the children and file count slots when
  // `withChildrenSlot` is set, `children` is not empty or the file count is above 1.
  static IndexNodeStorage* create(Fields fields, IndexNodeChildren children, bool withChildrenSlot);
  // The same for a file or symbolic link without children (file count 1), as create would make it:
  // a scan makes one per item, so its slots are laid out here in one pass.
  static IndexNodeStorage* createLeaf(std::string_view name, std::int64_t size, Timestamp mtime, NodeKind kind,
                                      const std::optional<HardlinkID>& identity);

  // A new storage with one reference holding the same name, size, date and children (the
  // children's storages are shared, not copied), device and inode only when the identity bit is
  // set, and the packed word with the reserved bit cleared. Stops the process on kind bits 3.
  IndexNodeStorage* copy() const;

  // This storage's fields (the name viewed in place, the packed word as stored).
  Fields fields() const noexcept;

  // Inline: every sort, hash and colour of a large tree reads names through here.
  std::string_view name() const noexcept {
    const std::uint32_t word = flagsAndReferences_.load(std::memory_order_relaxed);
    const auto* field = static_cast<const char*>(trailingSlot(nameSlotOffset(word)));
    const std::uint32_t length = (word & kNameLengthBits) >> kNameLengthShift;
    if (length != kLongNameMarker) [[likely]] {
      return {field, length};
    }
    return longName(field);
  }
  std::int64_t size() const noexcept {
    const std::uint32_t flags = layoutFlags();
    const SlotOffsets& offsets = slotOffsets(flags);
    const void* slot = trailingSlot(offsets.size);
    if ((flags & kSizeWidthFlags) == kWideSizeFlag) [[unlikely]] {
      std::int64_t wide = 0;
      std::memcpy(&wide, slot, sizeof wide);
      return wide;
    }
    // Nodes mix the short, narrow and empty widths at random, so one masked read of four bytes
    // replaces a branch per width that would be mispredicted; every block has those four bytes.
    std::uint32_t narrow = 0;
    std::memcpy(&narrow, slot, sizeof narrow);
    return narrow & offsets.sizeMask;
  }
  Timestamp mtime() const noexcept {
    std::int64_t nanoseconds = 0;
    std::memcpy(&nanoseconds, mtimeOrNextRelease_, sizeof nanoseconds);
    return Timestamp(std::chrono::nanoseconds(nanoseconds));
  }
  // The kind, identity-known bit and file count in their packed form (the reserved bit clear).
  PackedNodeKindAndFileCount packedHeader() const noexcept;
  NodeKind kind() const noexcept {
    return static_cast<NodeKind>((flagsAndReferences_.load(std::memory_order_relaxed) & kKindBits) >> kKindShift);
  }
  std::uint64_t fileCount() const noexcept {
    const std::uint32_t flags = layoutFlags();
    if ((flags & kChildrenSlotFlag) == 0) {
      return (flags & kFileCountOneFlag) != 0 ? 1 : 0;
    }
    if ((flags & kNarrowFileCountFlag) != 0) {
      std::uint32_t narrow = 0;
      std::memcpy(&narrow, trailingSlot(kFileCountSlotOffset), sizeof narrow);
      return narrow;
    }
    std::uint64_t count = 0;
    std::memcpy(&count, trailingSlot(kFileCountSlotOffset), sizeof count);
    return count;
  }
  std::uint64_t filesystemDevice() const noexcept;
  std::uint64_t filesystemInode() const noexcept;
  std::optional<HardlinkID> filesystemIdentity() const noexcept;
  const IndexNodeChildren& children() const noexcept;
  bool hasChildrenSlot() const noexcept { return (layoutFlags() & kChildrenSlotFlag) != 0; }

  // The bytes this storage takes from the allocators, its name's own block included.
  std::size_t allocatedBytes() const noexcept;

  // For a writer that holds the only reference. A new name, or a size or identity the storage
  // has no room for, needs a new storage; IndexNode takes care of that.
  // Whether this storage has room for `size`: the width it was made with (size 0 only, below 2^16,
  // below 2^32) or any size with the wide slot.
  bool canHoldSize(std::int64_t size) const noexcept;
  // The size must fit (canHoldSize).
  void setSize(std::int64_t size) noexcept;
  void setMtime(Timestamp mtime) noexcept {
    const std::int64_t nanoseconds = mtime.time_since_epoch().count();
    std::memcpy(mtimeOrNextRelease_, &nanoseconds, sizeof nanoseconds);
  }
  // Stops the process on kind bits 3.
  void setKind(NodeKind kind) noexcept;
  // Whether this storage has room for `fileCount`: 0 and 1 always, others with the count slot and
  // as wide as it.
  bool canHoldFileCount(std::uint64_t fileCount) const noexcept;
  // The count must be at most 2^60 - 1 and fit (canHoldFileCount).
  void setFileCount(std::uint64_t fileCount) noexcept;
  // Kind, identity-known bit and file count from the packed word (the reserved bit is dropped);
  // the count must fit, and device and inode are left as they are.
  void setPackedHeader(PackedNodeKindAndFileCount header) noexcept;
  // Whether this storage has room for `identity`: always for none or with the wide slots, else
  // when the identity fits the storage's narrower form.
  bool canHoldIdentity(const std::optional<HardlinkID>& identity) const noexcept;
  // Stores device and inode and sets the identity bit, or stores 0 and 0 and clears it. The
  // identity must fit (canHoldIdentity).
  void setFilesystemIdentity(const std::optional<HardlinkID>& identity) noexcept;
  // Only on a storage with a children slot.
  IndexNodeChildren& mutableChildren() noexcept;

  bool isUniquelyReferenced() const noexcept { return ReferenceCount::isUnique(flagsAndReferences_); }
  void retain() const noexcept;
  // Drops one reference; the last one frees the storage and, iteratively, every storage that
  // only it kept alive, so trees of any depth are freed without deep recursion.
  static void release(const IndexNodeStorage* storage) noexcept;

 private:
  // The word's low bits count the holders.
  static constexpr unsigned kReferenceBits = 14;
  using ReferenceCount = WordReferenceCount<kReferenceBits>;
  static constexpr std::uint32_t kReferenceMask = ReferenceCount::kMask;
  static constexpr unsigned kNameLengthShift = kReferenceBits;
  static constexpr std::uint32_t kNameLengthBits = std::uint32_t{0xFF} << kNameLengthShift;
  static constexpr std::uint32_t kIdentityKnownFlag = std::uint32_t{1} << 22;
  static_assert((kReferenceMask | kNameLengthBits) == kIdentityKnownFlag - 1, "count and name length fill the bits below the flags");
  static constexpr unsigned kKindShift = 23;
  static constexpr std::uint32_t kKindBits = std::uint32_t{3} << kKindShift;
  static constexpr std::uint32_t kFileCountOneFlag = std::uint32_t{1} << 25;
  // The same bit: only storages without children keep their count as a flag, and only those with
  // children have a count slot.
  static constexpr std::uint32_t kNarrowFileCountFlag = kFileCountOneFlag;
  static constexpr std::uint32_t kIndexedIdentityFlag = std::uint32_t{1} << 26;
  static constexpr std::uint32_t kShortSizeFlag = std::uint32_t{1} << 27;
  static constexpr std::uint32_t kWideIdentityFlag = std::uint32_t{1} << 28;
  static constexpr std::uint32_t kIdentityFlag = std::uint32_t{1} << 29;
  static constexpr std::uint32_t kWideSizeFlag = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kChildrenSlotFlag = std::uint32_t{1} << 31;
  // The size slot's width: neither flag 4 bytes, short 2, wide 8, both none (the size is 0).
  static constexpr std::uint32_t kSizeWidthFlags = kShortSizeFlag | kWideSizeFlag;
  // The name length the word holds for a name kept in its own heap block.
  static constexpr std::uint32_t kLongNameMarker = 0xFF;

  // `word` is the packed word but for the count: layout flags and the name's length in the word.
  // `heapName` holds a copy of the name when it is kept out of the block, else is null. `indexed`
  // is the identity's indexed form, looked up once for both the flags and the slot.
  IndexNodeStorage(const Fields& fields, std::uint32_t word, char* heapName, std::uint64_t indexed) noexcept;
  // The word and the date only; the caller fills the slots.
  IndexNodeStorage(std::uint32_t word, Timestamp mtime) noexcept : flagsAndReferences_(word | 1) { setMtime(mtime); }
  ~IndexNodeStorage() = default;

  static std::uint32_t layoutFlagsFor(const Fields& fields, bool withChildrenSlot, std::uint64_t indexed) noexcept;
  static bool keepsNameInBlock(std::uint32_t layoutFlags, std::size_t nameLength) noexcept;
  static std::size_t blockBytes(std::uint32_t layoutFlags, std::size_t nameLength) noexcept;
  static void* allocateBlock(std::size_t bytes, std::uint32_t layoutFlags);
  static void freeBlock(void* block, std::size_t bytes, std::uint32_t layoutFlags) noexcept;
  std::uint32_t layoutFlags() const noexcept {
    return flagsAndReferences_.load(std::memory_order_relaxed) & ~(kReferenceMask | kNameLengthBits);
  }
  // The slots after the core, in layout order, at byte offsets that depend only on the seven slot
  // flags (the word's top seven bits), so each offset is one shift and one look-up in a table of
  // 128. The identity takes one of four forms, each marked by one flag or, for the 6-byte form, by
  // the 8- and 16-byte forms' flags together.
  static constexpr std::size_t kChildrenSlotOffset = 0;
  static constexpr std::size_t kFileCountSlotOffset = 4;
  static constexpr unsigned kSlotFlagsShift = 25;
  static constexpr std::uint32_t kIdentitySlotFlags = kIndexedIdentityFlag | kIdentityFlag | kWideIdentityFlag;
  static constexpr std::uint32_t kCompactIdentityFlags = kIdentityFlag | kWideIdentityFlag;
  struct SlotOffsets {
    std::uint32_t sizeMask;  // of the four bytes read at the size slot, those that are the size
    std::uint8_t size;
    std::uint8_t identity;
    std::uint8_t name;
  };
  static constexpr std::array<SlotOffsets, 128> kSlotOffsets = [] {
    std::array<SlotOffsets, 128> offsets{};
    for (std::uint32_t bits = 0; bits < offsets.size(); ++bits) {
      const std::uint32_t flags = bits << kSlotFlagsShift;
      const std::uint32_t widthFlags = flags & kSizeWidthFlags;
      const std::size_t size = (flags & kChildrenSlotFlag) == 0 ? 0
                               : kFileCountSlotOffset + ((flags & kNarrowFileCountFlag) != 0 ? 4 : 8);
      const std::size_t identity = size + (widthFlags == 0                ? 4
                                           : widthFlags == kShortSizeFlag ? 2
                                           : widthFlags == kWideSizeFlag  ? 8
                                                                          : 0);
      const std::uint32_t identityFlags = flags & kIdentitySlotFlags;
      const std::size_t name = identity + (identityFlags == kIndexedIdentityFlag    ? 4
                                           : identityFlags == kCompactIdentityFlags ? 6
                                           : identityFlags == kWideIdentityFlag     ? 16
                                           : identityFlags == kIdentityFlag         ? 8
                                                                                    : 0);
      const std::uint32_t sizeMask = widthFlags == kSizeWidthFlags ? 0 : widthFlags == kShortSizeFlag ? 0xFFFF : 0xFFFFFFFF;
      offsets[bits] = {sizeMask, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(identity),
                       static_cast<std::uint8_t>(name)};
    }
    return offsets;
  }();
  static_assert(kNarrowFileCountFlag == std::uint32_t{1} << kSlotFlagsShift, "the slot flags are the word's top seven bits");
  static const SlotOffsets& slotOffsets(std::uint32_t layoutFlags) noexcept {
    return kSlotOffsets[layoutFlags >> kSlotFlagsShift];
  }
  static std::size_t sizeSlotOffset(std::uint32_t layoutFlags) noexcept { return slotOffsets(layoutFlags).size; }
  static std::size_t identitySlotOffset(std::uint32_t layoutFlags) noexcept {
    return slotOffsets(layoutFlags).identity;
  }
  static std::size_t nameSlotOffset(std::uint32_t layoutFlags) noexcept { return slotOffsets(layoutFlags).name; }
  void* trailingSlot(std::size_t offset) const noexcept {
    auto* end = const_cast<char*>(static_cast<const char*>(static_cast<const void*>(this))) + sizeof(IndexNodeStorage);
    return end + offset;
  }
  void storeName(std::string_view name, char* heapName) noexcept;
  // The length and address a long name's slot holds.
  static std::string_view longName(const char* field) noexcept;
  // The name's own heap block, or null when the name is in the block.
  char* heapName() const noexcept;
  // `indexed` is their indexed form (read only when the slot takes that form).
  void storeIdentityNumbers(std::uint64_t device, std::uint64_t inode, std::uint64_t indexed) noexcept;
  // Device and inode as stored, 0 and 0 without an identity slot.
  HardlinkID storedIdentityNumbers() const noexcept;
  // Sets the bits of `mask` to those of `bits` and keeps the reference count and other bits.
  void replaceFlagBits(std::uint32_t mask, std::uint32_t bits) noexcept;
  void destroy() noexcept;

  mutable std::atomic<std::uint32_t> flagsAndReferences_;
  // The date in nanoseconds; once the storage is dead, the next one to release. Two words, so
  // that the core asks for 4-byte alignment only.
  std::uint32_t mtimeOrNextRelease_[2] = {};
};

static_assert(sizeof(IndexNodeStorage) == 12, "index node storages are kept compact");
static_assert(alignof(IndexNodeStorage) == 4, "a storage is only 4-byte aligned");

}  // namespace quorrel
