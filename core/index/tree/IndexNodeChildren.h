#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeAddressSpace.h"
#include "core/index/tree/IndexNodeView.h"
#include "core/index/tree/WordReferenceCount.h"

namespace quorrel {

// The children of an index node: references to their storages (IndexNodeAddressSpace), sorted by
// name bytes in one compact block. The block is shared by copies (a storage and its copy-on-write
// copy share it) and copied only when a holder that is not its only user writes to it; the child
// storages themselves are never copied. Each entry holds one reference to its child's storage.
//
// Readers see the children as a random-access range of borrowed nodes (IndexNodeView) in name
// order, reached by position or by name: nothing a reader holds points into the block, so a
// folder's children may be laid out otherwise without a change to any reader.
//
// Layout: the holder keeps a 32-bit reference to the block (IndexNodeAddressSpace), which lies in
// the node range like the nodes it names. The block is a header (its holders, count and flags, and
// where needed a base), then the entries in one of two forms. Siblings are usually carved one after
// another, so their references lie close together: when most children lie within kNarrowReach units
// above one base, the block is narrow, each child a 2-byte offset above the base. The few that lie
// out of reach (a subfolder carved after its whole subtree, a child carved in freed memory) are far
// children: each takes a 4-byte slot between the header and the entries, and its entry names the
// slot by one of the offsets beyond the reach. A block keeps at most kMostFarChildren of them, and
// only while that takes fewer bytes than the wide form, each child as its whole 4-byte reference
// (8 + 4 bytes a child). An edit that brings in a child out of the base's reach makes a new block
// laid out for the children it then has; one that brings in a child below the base lowers the base
// when the others stay within reach of it.
// A narrow block's base is most often told by where the block lies, so its header is its word alone
// (4 + 2 bytes a child, Layout::narrow): its children are carved in the same stretch of the range
// as the block, and the base is the start of a window of kWindowUnits units (128 KiB) within 128
// windows of the block's own, the word says which. A block whose children span more than a window,
// lie further from it, or that is too large to be carved keeps its base in a second header word
// (8 + 2 bytes a child, Layout::narrowWithBase).
//
// Capacity (what the memory figures of the index count): the number of entries the block holds
// before it must grow. Blocks of up to kLargestCarvedBlockBytes (most folders) are carved to exactly
// that size without a malloc header, from 12 bytes up in steps of 4 (so a narrow carved block holds
// an even number of entries, at least four, or two with a base word, a wide one at least one). A
// larger one keeps its header and the address of the rest in a carved 16-byte block, and the rest
// (far slots and entries) in a malloc block sized to fill its size class: the few folders that
// large pay 8 bytes for the indirection, and every other holder keeps a 4-byte reference instead of
// an 8-byte pointer. So the capacity for
// `wanted` entries is capacityForAtLeast(wanted, layout, far), and a block of capacity c takes
// blockBytes(c, layout, far) bytes, what allocatedBytes() answers (far is the count of far
// children's slots, 0 in a wide block).
class IndexNodeChildren {
 public:
  enum class Layout : std::uint8_t { wide, narrow, narrowWithBase };
  // How many far children a narrow block keeps at most: the offsets above kNarrowReach name their
  // slots.
  static constexpr std::size_t kMostFarChildren = 15;
  // How far above its base (in 4-byte units) a child of a narrow block may lie and be kept as an
  // offset.
  static constexpr std::uint32_t kNarrowReach = 0xFFFF - kMostFarChildren;
  // The bases a narrow block's place tells lie at multiples of this many units, so children spanning
  // up to kNarrowReach - kWindowUnits units are within reach of one.
  static constexpr unsigned kWindowShift = 15;
  static constexpr std::uint32_t kWindowUnits = std::uint32_t{1} << kWindowShift;

  IndexNodeChildren() noexcept = default;
  IndexNodeChildren(const IndexNodeChildren& other) noexcept;
  IndexNodeChildren(IndexNodeChildren&& other) noexcept;
  IndexNodeChildren& operator=(const IndexNodeChildren& other) noexcept;
  IndexNodeChildren& operator=(IndexNodeChildren&& other) noexcept;
  ~IndexNodeChildren();

  // The given nodes, in a block sized for them. Two nodes of one name stop the process.
  static IndexNodeChildren fromNodes(std::vector<IndexNode> nodes);
  // The same for nodes already in strictly ascending name order (anything else stops the
  // process), moved out of `nodes`.
  static IndexNodeChildren fromSortedNodes(std::span<IndexNode> nodes);
  // The same for nodes whose strict order the caller has checked already: not compared again.
  static IndexNodeChildren fromCheckedSortedNodes(std::span<IndexNode> nodes);

  // A position among the children, read as the borrowed child there.
  class Iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;  // it yields values, not references
    using value_type = IndexNodeView;
    using difference_type = std::ptrdiff_t;

    Iterator() noexcept = default;

    IndexNodeView operator*() const noexcept { return viewAt(entries_, base_, position_); }
    IndexNodeView operator[](difference_type offset) const noexcept {
      return viewAt(entries_, base_, static_cast<std::size_t>(position_ + offset));
    }
    Iterator& operator++() noexcept { ++position_; return *this; }
    Iterator operator++(int) noexcept { Iterator at = *this; ++position_; return at; }
    Iterator& operator--() noexcept { --position_; return *this; }
    Iterator operator--(int) noexcept { Iterator at = *this; --position_; return at; }
    Iterator& operator+=(difference_type offset) noexcept { position_ += offset; return *this; }
    Iterator& operator-=(difference_type offset) noexcept { position_ -= offset; return *this; }
    friend Iterator operator+(Iterator at, difference_type offset) noexcept { return at += offset; }
    friend Iterator operator+(difference_type offset, Iterator at) noexcept { return at += offset; }
    friend Iterator operator-(Iterator at, difference_type offset) noexcept { return at -= offset; }
    friend difference_type operator-(Iterator end, Iterator begin) noexcept { return end.position_ - begin.position_; }
    // Positions in one block's children compare by place alone.
    friend bool operator==(Iterator left, Iterator right) noexcept { return left.position_ == right.position_; }
    friend std::strong_ordering operator<=>(Iterator left, Iterator right) noexcept {
      return left.position_ <=> right.position_;
    }

   private:
    friend class IndexNodeChildren;
    Iterator(const std::byte* entries, std::uint32_t base, difference_type position) noexcept
        : entries_(entries), base_(base), position_(position) {}

    const std::byte* entries_ = nullptr;
    std::uint32_t base_ = 0;  // a narrow block's base, 0 for a wide block
    difference_type position_ = 0;
  };

  std::size_t size() const noexcept { return block_ == 0 ? 0 : block()->count(); }
  bool empty() const noexcept { return size() == 0; }
  std::size_t capacity() const noexcept;
  bool isNarrow() const noexcept { return block_ != 0 && block()->isNarrow(); }
  // Wide without a block.
  Layout layout() const noexcept { return block_ == 0 ? Layout::wide : block()->layout(); }
  // The slots for far children of a narrow block (those in use and any an edit freed), else 0.
  std::size_t farSlots() const noexcept { return block_ == 0 ? 0 : block()->farSlots(); }
  // The bytes of the block: 0 without one, else blockBytes of its capacity, layout and far slots.
  std::uint64_t allocatedBytes() const noexcept;
  // In name order.
  Iterator begin() const noexcept { return at(0, false); }
  Iterator end() const noexcept { return at(0, true); }
  // The child at `position` (below size()) in name order.
  IndexNodeView operator[](std::size_t position) const noexcept { return *at(position, false); }

  // The child of exactly that name (bytes compared as they are), or nothing.
  std::optional<IndexNodeView> find(std::string_view name) const noexcept;
  // Its position in name order, or nothing.
  std::optional<std::size_t> indexOf(std::string_view name) const noexcept;
  bool sharesStorageWith(const IndexNodeChildren& other) const noexcept {
    return block_ != 0 && block_ == other.block_;
  }

  // Stores `child` under its own name; answers the child it replaced, if any.
  std::optional<IndexNode> insertOrReplace(IndexNode child);
  // Takes out the child of that name; nothing changes (and nothing is copied) when it is absent.
  std::optional<IndexNode> remove(std::string_view name);
  // Makes room for at least `capacity` entries.
  void reserve(std::size_t capacity);

  // One child of a batch of edits: the node to store under `name`, or none to take it out.
  struct Change {
    std::string_view name;
    const IndexNode* node = nullptr;
  };
  // `base` with `changes` (strictly ascending by name) applied, in a new block sized for the
  // result; `base` is left as it is. One pass over `base`: a shared block costs one copy however
  // many children change, where an edit at a time could copy it twice and move it once per edit.
  static IndexNodeChildren withChanges(const IndexNodeChildren& base, std::span<const Change> changes);

  static constexpr std::size_t kLargestCarvedBlockBytes = 256;

  // What a block of `capacity` entries (with `far` slots for far children, narrow only) takes from
  // the allocators: its carved size, or for a larger one its carved 16 bytes and malloc's good size
  // of the rest.
  static std::uint64_t blockBytes(std::size_t capacity, Layout layout, std::size_t far = 0) noexcept;
  static std::size_t capacityForAtLeast(std::size_t count, Layout layout, std::size_t far = 0) noexcept;

 private:
  struct Block;
  // A block's entries and base as its word told them once, so that a loop over its children reads
  // the word, and works out the base, once.
  struct EntryReader {
    const std::byte* entries = nullptr;
    std::uint32_t base = 0;  // 0 for a wide block
    std::uint32_t operator[](std::size_t position) const noexcept { return referenceAt(entries, base, position); }
  };
  // The same for writing a block with one holder: a reference out of a narrow block's reach goes to
  // a far slot that no entry below `end` but the one at `position` uses; there must be one.
  struct EntryWriter {
    Block* block = nullptr;
    std::byte* entries = nullptr;
    std::uint32_t base = 0;
    bool narrow = false;
    void set(std::size_t position, std::uint32_t reference, std::size_t end) const noexcept {
      if (!narrow) {
        std::memcpy(entries + position * sizeof reference, &reference, sizeof reference);
      } else if (withinReach(base, reference)) [[likely]] {
        const auto offset = static_cast<std::uint16_t>(reference - base);
        std::memcpy(entries + position * sizeof offset, &offset, sizeof offset);
      } else {
        block->setFarReferenceAt(position, reference, end);
      }
    }
  };
  static bool withinReach(std::uint32_t base, std::uint32_t reference) noexcept {
    return reference >= base && reference - base <= kNarrowReach;
  }

  // The header: a word of holders, count and flags, then (but in Layout::narrow) a second word, a
  // narrow block's base or a wide one's count. The entries follow it (a narrow block's after its far
  // slots), or, in a block out of line, the address of the heap block that holds far slots and
  // entries. Most blocks are full (a sealed folder's is sized for its children), so the capacity is
  // kept only when it exceeds the count: then the first free entry holds it, and the room flag says
  // so.
  // The word: the holders in its low 8 bits (a block is seldom shared by more than its folder's
  // storage and that storage's copies; WordReferenceCount counts beyond), a narrow block's count in
  // the next 16 (in Layout::narrow, whose blocks are carved and hold fewer than 2^8, the count in 8
  // and which window its base starts, counted from the block's own, in the 8 after), its far slots
  // in the 4 after, then four flags.
  struct Block {
    using ReferenceCount = WordReferenceCount<8>;
    static constexpr std::uint32_t kRoomFlag = std::uint32_t{1} << 31;
    static constexpr std::uint32_t kNarrowFlag = std::uint32_t{1} << 30;
    static constexpr std::uint32_t kOutOfLineFlag = std::uint32_t{1} << 29;
    static constexpr std::uint32_t kPlacedBaseFlag = std::uint32_t{1} << 28;  // Layout::narrow
    static constexpr unsigned kNarrowCountShift = 8;
    static constexpr std::uint32_t kNarrowCountMask = std::uint32_t{0xFFFF} << kNarrowCountShift;
    static constexpr std::uint32_t kPlacedCountMask = std::uint32_t{0xFF} << kNarrowCountShift;
    static constexpr unsigned kWindowStepShift = 16;
    static constexpr std::uint32_t kWindowStepMask = std::uint32_t{0xFF} << kWindowStepShift;
    static constexpr unsigned kFarSlotsShift = 24;
    static constexpr std::uint32_t kFarSlotsMask = std::uint32_t{0xF} << kFarSlotsShift;
    static_assert(ReferenceCount::kMask < std::uint32_t{1} << kNarrowCountShift && kFarSlotsMask < kPlacedBaseFlag);
    static_assert(kMostFarChildren <= kFarSlotsMask >> kFarSlotsShift);
    static_assert((kPlacedCountMask | kWindowStepMask) == kNarrowCountMask);

    std::atomic<std::uint32_t> word;
    std::uint32_t baseOrCount;  // not in a Layout::narrow block, whose far slots and entries begin here

    // Holders change the word on any thread; the rest of it changes only in a block with one. The
    // readers below that take `bits` use the word as their caller read it once.
    std::uint32_t flags() const noexcept { return word.load(std::memory_order_relaxed); }
    static bool isNarrow(std::uint32_t bits) noexcept { return (bits & kNarrowFlag) != 0; }
    static bool hasPlacedBase(std::uint32_t bits) noexcept { return (bits & kPlacedBaseFlag) != 0; }
    static std::uint32_t narrowCountMask(std::uint32_t bits) noexcept {
      return hasPlacedBase(bits) ? kPlacedCountMask : kNarrowCountMask;
    }
    std::uint32_t count(std::uint32_t bits) const noexcept {
      return isNarrow(bits) ? (bits & narrowCountMask(bits)) >> kNarrowCountShift : baseOrCount;
    }
    std::uint32_t count() const noexcept { return count(flags()); }
    static std::size_t farSlots(std::uint32_t bits) noexcept {
      return isNarrow(bits) ? (bits & kFarSlotsMask) >> kFarSlotsShift : 0;
    }
    std::size_t farSlots() const noexcept { return farSlots(flags()); }
    bool isNarrow() const noexcept { return isNarrow(flags()); }
    bool isOutOfLine() const noexcept { return (flags() & kOutOfLineFlag) != 0; }
    Layout layout() const noexcept {
      const std::uint32_t bits = flags();
      return !isNarrow(bits) ? Layout::wide : hasPlacedBase(bits) ? Layout::narrow : Layout::narrowWithBase;
    }
    // The far slots (of a narrow block) and the entries.
    std::byte* payload(std::uint32_t bits) const noexcept {
      auto* inLine = const_cast<std::byte*>(reinterpret_cast<const std::byte*>(this)) +
                     (hasPlacedBase(bits) ? sizeof word : sizeof(Block));
      if ((bits & kOutOfLineFlag) == 0) [[likely]] {
        return inLine;
      }
      std::byte* outOfLine = nullptr;
      std::memcpy(&outOfLine, inLine, sizeof outOfLine);
      return outOfLine;
    }
    std::byte* payload() const noexcept { return payload(flags()); }
    std::byte* entries(std::uint32_t bits) const noexcept { return payload(bits) + sizeof(std::uint32_t) * farSlots(bits); }
    std::byte* entries() const noexcept { return entries(flags()); }
    // 0 for a wide block, and for a Layout::narrowWithBase one before its first child.
    std::uint32_t base(std::uint32_t bits) const noexcept {
      if (hasPlacedBase(bits)) {
        const auto step = static_cast<std::int8_t>((bits & kWindowStepMask) >> kWindowStepShift);
        return (ownWindow() + static_cast<std::uint32_t>(step)) << kWindowShift;
      }
      return isNarrow(bits) ? baseOrCount : 0;
    }
    std::uint32_t ownWindow() const noexcept { return IndexNodeAddressSpace::referenceOfReached(this) >> kWindowShift; }
    // Sets the base where the block as laid out can take it: any base with a base word, else the
    // start of a window within reach of the word's step. Only for a block with one holder.
    bool takeBase(std::uint32_t base) noexcept;
    EntryReader reader() const noexcept {
      const std::uint32_t bits = flags();
      return {entries(bits), base(bits)};
    }
    std::uint32_t referenceAt(std::size_t position) const noexcept { return reader()[position]; }
    // Only for a block with one holder.
    EntryWriter writer() noexcept {
      const std::uint32_t bits = flags();
      return {this, entries(bits), base(bits), isNarrow(bits)};
    }
    void setReferenceAt(std::size_t position, std::uint32_t reference, std::size_t end) noexcept {
      writer().set(position, reference, end);
    }
    // The reference goes to a far slot that no entry below `end` but the one at `position` uses;
    // there must be one.
    void setFarReferenceAt(std::size_t position, std::uint32_t reference, std::size_t end) noexcept;
    // The first far slot that no entry below `end` but the one at `skipped` uses: farSlots() when
    // all are used.
    std::size_t firstFreeFarSlot(std::size_t end, std::size_t skipped) const noexcept;
    // Whether a unique block can take `arriving` (0 for none) in place: as an offset, in a far slot
    // an edit freed, or as an offset from a lower base when the children kept as offsets stay
    // within reach of it.
    bool takesInPlace(std::uint32_t arriving) noexcept;
    std::uint32_t capacity() const noexcept;
    // The free entry after the last one is overwritten with the capacity.
    void setCount(std::uint32_t count, std::uint32_t capacity) noexcept;
  };

  // Inline: every read of a child passes through here.
  static std::uint32_t referenceAt(const std::byte* entries, std::uint32_t base, std::size_t position) noexcept {
    if (base == 0) {
      std::uint32_t reference = 0;
      std::memcpy(&reference, entries + position * sizeof reference, sizeof reference);
      return reference;
    }
    std::uint16_t offset = 0;
    std::memcpy(&offset, entries + position * sizeof offset, sizeof offset);
    if (offset > kNarrowReach) [[unlikely]] {
      return farReference(entries, offset);
    }
    return base + offset;
  }
  // The far slots lie just below the entries, the first one last.
  static std::uint32_t farReference(const std::byte* entries, std::uint16_t offset) noexcept {
    std::uint32_t reference = 0;
    std::memcpy(&reference, entries - (offset - kNarrowReach) * sizeof reference, sizeof reference);
    return reference;
  }
  static IndexNodeView viewAt(const std::byte* entries, std::uint32_t base, std::size_t position) noexcept {
    return IndexNodeView(*IndexNodeAddressSpace::storageAt(referenceAt(entries, base, position)));
  }

  Block* block() const noexcept { return static_cast<Block*>(IndexNodeAddressSpace::addressAt(block_)); }
  // The position `position` places past the first child, or past the last one with `fromEnd`: the
  // block's word read once for entries, base and count.
  Iterator at(std::size_t position, bool fromEnd) const noexcept {
    if (block_ == 0) {
      return Iterator(nullptr, 0, static_cast<Iterator::difference_type>(position));
    }
    const Block* own = block();
    const std::uint32_t bits = own->flags();
    const std::size_t first = fromEnd ? own->count(bits) : 0;
    return Iterator(own->entries(bits), own->base(bits), static_cast<Iterator::difference_type>(first + position));
  }
  // Makes the block this holder's own with room for `minimumCapacity` entries, in a layout that
  // holds `arriving` (a reference about to be stored, 0 for none) besides the children it has.
  void makeUniqueWithRoom(std::size_t minimumCapacity, std::uint32_t arriving);
  std::size_t lowerBound(std::string_view name) const noexcept;
  // A layout for some children: wide, or narrow with its base and far slots.
  struct Plan {
    Layout layout = Layout::wide;
    std::uint32_t base = 0;
    std::size_t far = 0;
  };
  // A layout that takes few bytes for the references `forEach` visits (it calls its argument with
  // each) in a block of `wanted` entries: the fewest, or for an edited block (whose narrow base is
  // `formerBase`, else 0) its former base where that still pays, which spares a sort per edit.
  template <typename ForEach>
  static Plan planFor(ForEach&& forEach, std::size_t wanted, std::uint32_t formerBase);
  // Layout::narrow in place of a planned Layout::narrowWithBase block where that block is carved and
  // its children keep no more far slots (`farFromWindow` of them) from the start of the base's window.
  static Plan placedWherePays(Plan plan, std::size_t wanted, std::size_t farFromWindow) noexcept;
  // A block of one reference with no entries and room for `wanted`, laid out as planned, or with
  // its base in its header when a Layout::narrow block was carved too far from the planned base.
  static Block* allocateBlock(std::size_t wanted, Plan plan);
  // Frees the block's memory, not the children its entries refer to.
  static void freeBlock(Block* block) noexcept;
  // Drops a reference to the block; the last one releases its children and frees it.
  static void release(std::uint32_t block) noexcept;

  std::uint32_t block_ = 0;  // 0 without a block
};

static_assert(sizeof(IndexNodeChildren) == sizeof(std::uint32_t) && alignof(IndexNodeChildren) == 4,
              "a folder's storage keeps its children in one 4-byte slot");

// Estimated bytes of a children block with room for `capacity` entries, in the wide layout (the
// most a block of that capacity takes): 0 for capacity 0 (no block), else blockBytes; -1 when that
// cannot be represented.
// The child-map figures of the scan builder, the allocation tracker and the path edits use this
// one rule, which knows a map's capacity only; allocatedBytes() prices a block as it is.
std::int64_t estimatedChildDictionaryBytes(std::int64_t capacity) noexcept;

}  // namespace quorrel
