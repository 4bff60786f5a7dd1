/*
 * Keeps a node's children as one reference-counted block of node references in name order, which
 * copies share until one of them writes. planFor picks the layout from the references themselves:
 * 2-byte offsets from a base where the children lie close together, with a few far ones in 4-byte
 * slots, or else 4-byte references. allocateBlock makes an empty block for that plan, the caller
 * fills in the entries, and setCount comes last. Edits go through makeUniqueWithRoom first, which
 * leaves the block with a single holder. Lookups are binary searches, so the name order must hold
 * at all times.
 */
#include "core/index/tree/IndexNodeChildren.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ranges>
#include <utility>
#include <vector>

#include "core/index/tree/FixedBlockAllocator.h"
#include "core/index/tree/IndexNode.h"
#include "platform/invariant/Invariant.h"
#include "platform/memory/MallocGoodSize.h"

namespace quorrel {
namespace {
using Layout = IndexNodeChildren::Layout;

constexpr std::size_t kHeaderBytes = 8;  // but in Layout::narrow, whose header is its word alone
constexpr std::size_t kFarSlotBytes = 4;
// A block out of line keeps its header and the address of its far slots and entries.
constexpr std::size_t kOutOfLineBytes = kHeaderBytes + sizeof(std::byte*);
constexpr std::size_t kSmallestCarvedBytes = 12;
constexpr std::size_t kCarvedStepBytes = 4;
constexpr std::size_t kLargestWideCapacity = (std::size_t{1} << 29) - 1;
constexpr std::size_t kLargestNarrowCapacity = 0xFFFF;  // a free entry of 2 bytes holds the capacity
// The most children whose references a layout plan sorts without allocating.
constexpr std::size_t kStackSortedReferences = 64;

std::size_t headerBytes(Layout layout) noexcept { return layout == Layout::narrow ? sizeof(std::uint32_t) : kHeaderBytes; }
std::size_t bytesPerEntry(Layout layout) noexcept { return layout == Layout::wide ? 4 : 2; }
std::size_t largestCapacity(Layout layout) noexcept {
  return layout == Layout::wide ? kLargestWideCapacity : kLargestNarrowCapacity;
}
// The far slots and entries of a block of that capacity.
std::uint64_t payloadBytes(std::size_t capacity, Layout layout, std::size_t far) noexcept {
  // A far child costs its slot and its entry: 10 children in a narrow layout, 2 of them far, take
  // 4 * 2 + 2 * 10 = 28 bytes, against 40 in Layout::wide.
  return kFarSlotBytes * far + bytesPerEntry(layout) * static_cast<std::uint64_t>(capacity);
}
// A block of that capacity kept whole in one carved block, header and all, or 0 when it is too
// large to be carved and is kept out of line (never in Layout::narrow).
std::uint64_t carvedBytes(std::size_t capacity, Layout layout, std::size_t far) noexcept {
  const std::uint64_t whole = headerBytes(layout) + payloadBytes(capacity, layout, far);
  return whole <= IndexNodeChildren::kLargestCarvedBlockBytes ? whole : 0;
}

// The sizes blocks are carved in: 12, 16, 20 and so on up to kLargestCarvedBlockBytes. The blocks
// are named by 32-bit references, so they must come from the shared range;
// IndexNodeAddressSpace::referenceOf stops the process for any other.
struct ChildrenBlockSizes {
  static constexpr bool kInSharedRange = true;
  static constexpr std::size_t kCount =
      (IndexNodeChildren::kLargestCarvedBlockBytes - kSmallestCarvedBytes) / kCarvedStepBytes + 1;
  static constexpr std::array<std::size_t, kCount> values = [] {
    std::array<std::size_t, kCount> sizes{};
    for (std::size_t index = 0; index < kCount; ++index) {
      sizes[index] = kSmallestCarvedBytes + kCarvedStepBytes * index;
    }
    return sizes;
  }();
};
using ChildrenBlockAllocator = FixedBlockAllocator<ChildrenBlockSizes>;
// The header of a block kept out of line is carved too, so its size must be one of the steps.
static_assert(kOutOfLineBytes % kCarvedStepBytes == 0 && kOutOfLineBytes >= kSmallestCarvedBytes);

IndexNodeStorage* storageAt(std::uint32_t reference) noexcept { return IndexNodeAddressSpace::storageAt(reference); }
// An IndexNode is its reference and nothing else: its bytes are the reference, read without a
// round trip through the storage's address.
std::uint32_t referenceOf(const IndexNode& node) noexcept {
  static_assert(sizeof(IndexNode) == sizeof(std::uint32_t));
  std::uint32_t reference = 0;
  std::memcpy(&reference, reinterpret_cast<const std::byte*>(&node), sizeof reference);
  return reference;
}

// Takes over the reference `node` holds without counting it again: an IndexNode is its reference
// and nothing else, so moving it into bytes of its own and reading them hands the reference over.
std::uint32_t adoptedReference(IndexNode&& node) noexcept {
  static_assert(sizeof(IndexNode) == sizeof(std::uint32_t));
  alignas(IndexNode) std::byte slot[sizeof(IndexNode)];
  // The handle in `slot` is deliberately not destroyed: its destructor would release the reference
  // that is being handed over.
  new (slot) IndexNode(std::move(node));
  std::uint32_t reference = 0;
  std::memcpy(&reference, slot, sizeof reference);
  return reference;
}

// A new holder of the node a block's entry referred to, the entry's own reference dropped.
IndexNode takenOut(std::uint32_t reference) noexcept {
  // Retained before the entry's reference is dropped; the other way round, a node held by this
  // entry alone would be freed before the handle had it. The entry's bytes stay behind, and the
  // caller must overwrite them.
  IndexNode node{IndexNodeView(*storageAt(reference))};
  IndexNodeStorage::release(storageAt(reference));
  return node;
}

// The lowest and highest reference of some children.
struct ReferenceRange {
  std::uint32_t lowest = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t highest = 0;

  void add(std::uint32_t reference) noexcept {
    lowest = std::min(lowest, reference);
    highest = std::max(highest, reference);
  }
  // No node has reference 0, so a highest of 0 means that nothing was added.
  bool empty() const noexcept { return highest == 0; }
  bool withinReach() const noexcept { return empty() || highest - lowest <= IndexNodeChildren::kNarrowReach; }
};

// The start of the window that holds `reference`.
std::uint32_t windowStart(std::uint32_t reference) noexcept {
  return reference & ~(IndexNodeChildren::kWindowUnits - 1);
}

// Of some references in ascending order, the first of the window of kNarrowReach units that holds
// the most of them, and how many lie outside it.
std::pair<std::uint32_t, std::size_t> busiestWindow(std::span<const std::uint32_t> ascending) noexcept {
  std::size_t best = 0;
  std::size_t bestFirst = 0;
  std::size_t end = 0;
  // `end` never moves back, because the references ascend, so the search is linear after the sort.
  // With references 10, 20 and 25 + kNarrowReach, the window from 10 holds two and the later ones
  // hold two or fewer; the first of equal windows wins. An empty span has no answer, so callers
  // pass at least one reference.
  for (std::size_t first = 0; first < ascending.size(); ++first) {
    while (end < ascending.size() && ascending[end] - ascending[first] <= IndexNodeChildren::kNarrowReach) {
      ++end;
    }
    if (end - first > best) {
      best = end - first;
      bestFirst = first;
    }
  }
  return {ascending[bestFirst], ascending.size() - best};
}
}  // namespace

bool IndexNodeChildren::Block::takeBase(std::uint32_t base) noexcept {
  const std::uint32_t bits = flags();
  if (!hasPlacedBase(bits)) {
    baseOrCount = base;
    return true;
  }
  // The base is kept as a signed 8-bit number of windows from the block's own: a base in window 5
  // for a block in window 8 is step -3. A base of 0, one that is not a window's start, or one
  // outside -128 to 127 windows is refused, and the block stays as it was.
  const auto step = static_cast<std::int64_t>(base >> kWindowShift) - ownWindow();
  if (base == 0 || base != windowStart(base) || step < std::numeric_limits<std::int8_t>::min() ||
      step > std::numeric_limits<std::int8_t>::max()) {
    return false;
  }
  // The block has one holder, who alone may change the word now.
  const auto stepBits = static_cast<std::uint32_t>(static_cast<std::uint8_t>(step)) << kWindowStepShift;
  word.store((bits & ~kWindowStepMask) | stepBits, std::memory_order_relaxed);
  return true;
}

void IndexNodeChildren::Block::setFarReferenceAt(std::size_t position, std::uint32_t reference, std::size_t end) noexcept {
  // The entry at `position` is about to be overwritten, so a far slot that its old offset names
  // counts as free.
  const std::size_t slot = firstFreeFarSlot(end, position);
  requireInvariant(slot < farSlots(), "a far child without a free far slot");
  const auto offset = static_cast<std::uint16_t>(kNarrowReach + 1 + slot);
  std::byte* at = entries();
  // Far slots run downwards from the entries: slot 0 takes the 4 bytes just before the first
  // entry, slot 2 the bytes from -12 to -9. The entry then holds kNarrowReach + 1 + slot, an
  // offset no near child can have.
  std::memcpy(at - (slot + 1) * sizeof reference, &reference, sizeof reference);
  std::memcpy(at + position * sizeof offset, &offset, sizeof offset);
}

std::size_t IndexNodeChildren::Block::firstFreeFarSlot(std::size_t end, std::size_t skipped) const noexcept {
  const std::byte* at = entries();
  std::uint32_t used = 0;  // bit k for the far slot of offset kNarrowReach + 1 + k
  for (std::size_t index = 0; index < end; ++index) {
    std::uint16_t offset = 0;
    std::memcpy(&offset, at + index * sizeof offset, sizeof offset);
    if (index != skipped && offset > kNarrowReach) {
      used |= std::uint32_t{1} << (offset - kNarrowReach - 1);
    }
  }
  // With slots 0 and 2 in use the bits are 101, so the answer is 1. When the slots are all taken
  // it is their number, which callers must compare with farSlots.
  return static_cast<std::size_t>(std::countr_one(used));
}

// Answers whether `arriving` can be written into this block without a new one, and moves the base
// where that makes it possible. A false answer leaves the block unchanged. It may write, so the
// caller must be the block's one holder.
bool IndexNodeChildren::Block::takesInPlace(std::uint32_t arriving) noexcept {
  const std::uint32_t bits = flags();
  const std::uint32_t children = count(bits);
  const std::uint32_t formerBase = base(bits);
  if (!isNarrow(bits) || arriving == 0 || (children != 0 && withinReach(formerBase, arriving))) {
    return true;
  }
  const std::uint32_t lowered = hasPlacedBase(bits) ? windowStart(arriving) : arriving;
  // Without children no offset depends on the base, so it can move freely.
  if (children == 0) {
    return takeBase(lowered);
  }
  // Passing `children` as the skipped position skips none of the entries.
  if (firstFreeFarSlot(children, children) < farSlots(bits)) {
    return true;  // one an edit freed
  }
  // The children kept as offsets, and the arriving one, must lie within reach of a lower base.
  const EntryReader kept{entries(bits), formerBase};
  std::uint32_t highest = arriving;
  for (std::size_t index = 0; index < children; ++index) {
    const std::uint32_t reference = kept[index];
    if (withinReach(formerBase, reference)) {
      highest = std::max(highest, reference);
    }
  }
  // The base is only ever lowered here, since raising it could leave kept children below it.
  // takeBase stands last in the condition because it writes: it must not run before the reach is
  // known to suffice.
  if (arriving > formerBase || highest - lowered > kNarrowReach || !takeBase(lowered)) {
    return false;
  }
  std::byte* at = entries(bits);
  // Offsets grow by as much as the base fell, so they name the same nodes: going from base 1000 to
  // 990 turns offset 5 into 15, still 1005. Entries that name a far slot do not depend on the base
  // and stay.
  for (std::size_t index = 0; index < children; ++index) {
    std::uint16_t offset = 0;
    std::memcpy(&offset, at + index * sizeof offset, sizeof offset);
    if (offset <= kNarrowReach) {
      offset = static_cast<std::uint16_t>(offset + (formerBase - lowered));
      std::memcpy(at + index * sizeof offset, &offset, sizeof offset);
    }
  }
  return true;
}

IndexNodeChildren::Plan IndexNodeChildren::placedWherePays(Plan plan, std::size_t wanted, std::size_t farFromWindow) noexcept {
  const std::uint32_t window = windowStart(plan.base);
  // Moving the base out of the header saves 4 bytes, but takes a window's start as base, which may
  // leave more children far than the plan has slots for. Window 0 is refused because takeBase does
  // not accept base 0; a plan with base 0 has no children yet, and allocateBlock picks its window.
  // The block must also be small enough to be carved, as Layout::narrow has no form out of line.
  const bool fits = farFromWindow <= plan.far && (window != 0 || plan.base == 0) &&
                    carvedBytes(wanted, Layout::narrow, farFromWindow) != 0;  // its capacity rounds up within a step
  return fits ? Plan{Layout::narrow, window, farFromWindow} : plan;
}

// Chooses the layout for a block of `wanted` entries that will hold the references `forEach`
// visits. `forEach` is run several times and must visit the same references each time.
// `formerBase` is the base of the block being edited, or 0 for none.
template <typename ForEach>
IndexNodeChildren::Plan IndexNodeChildren::planFor(ForEach&& forEach, std::size_t wanted, std::uint32_t formerBase) {
  ReferenceRange range;
  std::size_t count = 0;
  forEach([&](std::uint32_t reference) {
    range.add(reference);
    ++count;
  });
  if (wanted > kLargestNarrowCapacity) {
    return {};
  }
  if (range.withinReach()) {
    const Plan plan{Layout::narrowWithBase, range.empty() ? 0 : range.lowest, 0};
    const bool windowReaches = withinReach(windowStart(plan.base), range.highest);
    // kMostFarChildren + 1 is more than the 0 far slots of this plan, so it makes placedWherePays
    // keep the base in the header.
    return placedWherePays(plan, wanted, windowReaches ? 0 : kMostFarChildren + 1);
  }
  const auto farFrom = [&forEach](std::uint32_t base) {
    std::size_t far = 0;
    forEach([&](std::uint32_t reference) { far += withinReach(base, reference) ? 0 : 1; });
    return far;
  };
  const auto narrowPays = [wanted](std::size_t far) {
    const auto bytes = [wanted](Layout layout, std::size_t farSlots) {
      return blockBytes(capacityForAtLeast(wanted, layout, farSlots), layout, farSlots);
    };
    // Compares whole blocks after rounding. With 3 children of which 2 are far, a carved narrow
    // block takes 8 + 8 + 2 * 4 = 24 bytes and a wide one 8 + 4 * 3 = 20, so the block becomes
    // wide.
    return far <= kMostFarChildren && bytes(Layout::narrowWithBase, far) < bytes(Layout::wide, 0);
  };
  if (formerBase != 0) {
    const std::size_t far = farFrom(formerBase);
    // A former base that still pays is kept, which spares an edit the sort below even where
    // another base would leave fewer children far.
    if (narrowPays(far)) {
      // A base its block's place told is a window's start already.
      const std::uint32_t window = windowStart(formerBase);
      return placedWherePays({Layout::narrowWithBase, formerBase, far}, wanted, window == formerBase ? far : farFrom(window));
    }
  }
  // A folder whose children were carved far apart (one with subfolders, sealed after their
  // subtrees): worth a sort to keep it narrow. Most such folders are small, and sort on the stack.
  std::array<std::uint32_t, kStackSortedReferences> onStack;
  std::vector<std::uint32_t> onHeap(count > onStack.size() ? count : 0);
  const std::span<std::uint32_t> ascending = onHeap.empty() ? std::span(onStack).first(count) : std::span(onHeap);
  std::size_t filled = 0;
  forEach([&](std::uint32_t reference) { ascending[filled++] = reference; });
  std::ranges::sort(ascending);
  const auto [base, far] = busiestWindow(ascending);
  if (narrowPays(far)) {
    return placedWherePays({Layout::narrowWithBase, base, far}, wanted, farFrom(windowStart(base)));
  }
  return {};
}

std::uint32_t IndexNodeChildren::Block::capacity() const noexcept {
  const std::uint32_t bits = flags();
  if ((bits & kRoomFlag) == 0) {
    return count(bits);
  }
  // A block with room keeps its capacity in its first free entry: with 3 narrow children and room
  // for 4, the fourth entry holds 4. Whoever writes that entry must have read the capacity before.
  const std::byte* free = entries(bits) + std::size_t{count(bits)} * (isNarrow(bits) ? 2 : 4);
  if (isNarrow(bits)) {
    std::uint16_t capacity = 0;
    std::memcpy(&capacity, free, sizeof capacity);
    return capacity;
  }
  std::uint32_t capacity = 0;
  std::memcpy(&capacity, free, sizeof capacity);
  return capacity;
}

void IndexNodeChildren::Block::setCount(std::uint32_t count, std::uint32_t capacity) noexcept {
  // The block has one holder, who alone may change the word now.
  const std::uint32_t former = flags();
  const bool narrow = isNarrow(former);
  // The holder count and the other flags in the word are carried over. A wide block's count lies
  // in baseOrCount, so its word has no count bits to clear.
  std::uint32_t bits = former & ~(kRoomFlag | (narrow ? narrowCountMask(former) : 0));
  if (narrow) {
    bits |= count << kNarrowCountShift;
  } else {
    baseOrCount = count;
  }
  word.store(bits | (count < capacity ? kRoomFlag : 0), std::memory_order_relaxed);
  if (count == capacity) {
    return;
  }
  // This overwrites the entry at `count`, so the children must already be in their final places
  // when the count is set.
  std::byte* free = entries(bits) + std::size_t{count} * (narrow ? 2 : 4);
  if (narrow) {
    const auto shortCapacity = static_cast<std::uint16_t>(capacity);
    std::memcpy(free, &shortCapacity, sizeof shortCapacity);
  } else {
    std::memcpy(free, &capacity, sizeof capacity);
  }
}

std::uint64_t IndexNodeChildren::blockBytes(std::size_t capacity, Layout layout, std::size_t far) noexcept {
  const std::uint64_t carved = carvedBytes(capacity, layout, far);
  return carved != 0 ? carved : kOutOfLineBytes + mallocGoodSize(payloadBytes(capacity, layout, far));
}

std::size_t IndexNodeChildren::capacityForAtLeast(std::size_t count, Layout layout, std::size_t far) noexcept {
  if (count == 0) {
    return 0;
  }
  requireInvariant(count <= largestCapacity(layout), "child map beyond its layout's largest capacity");
  const std::size_t front = kFarSlotBytes * far;
  if (carvedBytes(count, layout, far) != 0) {
    // Carved sizes run in steps of 4 bytes: a narrow block rounds up to an even count.
    const std::size_t perStep = kCarvedStepBytes / bytesPerEntry(layout);
    // A carved block has at least 12 bytes, so small ones get the room that is there anyway: one
    // child in Layout::narrow gets (12 - 4) / 2 = 4 entries, in Layout::narrowWithBase (12 - 8) /
    // 2 = 2, and in Layout::wide 1.
    const std::size_t smallest = (kSmallestCarvedBytes - std::min(kSmallestCarvedBytes, headerBytes(layout) + front)) / bytesPerEntry(layout);
    return std::max((count + perStep - 1) / perStep * perStep, smallest);
  }
  // Out of line, the capacity takes up what the allocator would round up to: a payload rounded to
  // 4096 bytes with 2 far slots has room for (4096 - 8) / 2 = 2044 narrow entries.
  const std::size_t capacity = (mallocGoodSize(payloadBytes(count, layout, far)) - front) / bytesPerEntry(layout);
  return std::min(capacity, largestCapacity(layout));
}

std::int64_t estimatedChildDictionaryBytes(std::int64_t capacity) noexcept {
  if (capacity <= 0) {
    return 0;
  }
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto entries = static_cast<std::uint64_t>(capacity);
  // Checked by division before multiplying, so that the size cannot wrap around; -1 stands for a
  // capacity too large to estimate.
  if (entries > (kLargest - kOutOfLineBytes - 16) / bytesPerEntry(Layout::wide)) {
    return -1;
  }
  return static_cast<std::int64_t>(IndexNodeChildren::blockBytes(entries, Layout::wide));
}

IndexNodeChildren::IndexNodeChildren(const IndexNodeChildren& other) noexcept : block_(other.block_) {
  if (block_ != 0) {
    Block::ReferenceCount::retain(block()->word, block());
  }
}

IndexNodeChildren::IndexNodeChildren(IndexNodeChildren&& other) noexcept : block_(std::exchange(other.block_, 0)) {}

IndexNodeChildren& IndexNodeChildren::operator=(const IndexNodeChildren& other) noexcept {
  // `copy` retains the new block before its destructor releases the old one, so assigning a map to
  // itself does not free its block.
  IndexNodeChildren copy(other);
  std::swap(block_, copy.block_);
  return *this;
}

IndexNodeChildren& IndexNodeChildren::operator=(IndexNodeChildren&& other) noexcept {
  // The former block goes to `other`, which releases it when it is destroyed or assigned anew.
  std::swap(block_, other.block_);
  return *this;
}

IndexNodeChildren::~IndexNodeChildren() { release(block_); }

// Answers a block with one holder, no children and its capacity recorded. The caller writes the
// entries and then sets the count; the nodes' references are the caller's business.
IndexNodeChildren::Block* IndexNodeChildren::allocateBlock(std::size_t wanted, Plan plan) {
  const std::uint32_t farBits = static_cast<std::uint32_t>(plan.far) << Block::kFarSlotsShift;
  if (plan.layout == Layout::narrow) {
    const std::size_t capacity = capacityForAtLeast(wanted, Layout::narrow, plan.far);
    const std::uint64_t bytes = carvedBytes(capacity, Layout::narrow, plan.far);
    void* memory = ChildrenBlockAllocator::allocate(bytes);
    auto* block = new (memory) Block{{1 | Block::kNarrowFlag | Block::kPlacedBaseFlag | farBits}, 0};
    // A block for no children yet takes its own window (never the range's first, whose base is 0).
    const std::uint32_t base = plan.base != 0 ? plan.base : std::max(block->ownWindow(), std::uint32_t{1}) << kWindowShift;
    if (block->takeBase(base)) {
      block->setCount(0, static_cast<std::uint32_t>(capacity));
      return block;
    }
    // Carved too far from its children: the block keeps its base in its header.
    block->~Block();
    ChildrenBlockAllocator::deallocate(memory, bytes);
    plan.layout = Layout::narrowWithBase;
  }
  const Layout layout = plan.layout;
  const std::size_t capacity = capacityForAtLeast(wanted, layout, plan.far);
  std::uint32_t flags = layout == Layout::narrowWithBase ? Block::kNarrowFlag | farBits : 0;
  void* memory = nullptr;
  if (const std::uint64_t carved = carvedBytes(capacity, layout, plan.far); carved != 0) {
    memory = ChildrenBlockAllocator::allocate(carved);
  } else {
    memory = ChildrenBlockAllocator::allocate(kOutOfLineBytes);
    void* outOfLine = std::malloc(payloadBytes(capacity, layout, plan.far));
    if (outOfLine == nullptr) {
      // The carved header goes back before the throw, as nothing else refers to it yet.
      ChildrenBlockAllocator::deallocate(memory, kOutOfLineBytes);
      throw std::bad_alloc();
    }
    std::memcpy(static_cast<char*>(memory) + kHeaderBytes, &outOfLine, sizeof outOfLine);
    // The address and this flag must be in place before setCount below, which finds the entries
    // through them to record the capacity.
    flags |= Block::kOutOfLineFlag;
  }
  auto* block = new (memory) Block{{1 | flags}, 0};
  if (layout == Layout::narrowWithBase) {
    block->takeBase(plan.base);
  }
  block->setCount(0, static_cast<std::uint32_t>(capacity));
  return block;
}

void IndexNodeChildren::freeBlock(Block* block) noexcept {
  // The size of a block is not stored but worked out again from capacity, layout and far slots, so
  // these are read before the block is destroyed and must give the size it was allocated with. The
  // children's references are not released here.
  const std::size_t capacity = block->capacity();
  const Layout layout = block->layout();
  const std::size_t far = block->farSlots();
  if (block->isOutOfLine()) {
    std::free(block->payload());
    block->~Block();
    ChildrenBlockAllocator::deallocate(block, kOutOfLineBytes);
    return;
  }
  block->~Block();
  ChildrenBlockAllocator::deallocate(block, carvedBytes(capacity, layout, far));
}

void IndexNodeChildren::release(std::uint32_t reference) noexcept {
  if (reference == 0) {
    return;
  }
  auto* block = static_cast<Block*>(IndexNodeAddressSpace::addressAt(reference));
  if (!Block::ReferenceCount::release(block->word, block)) {
    return;
  }
  // The last holder is gone: the block's references to its children go with it, which may free
  // whole subtrees.
  const EntryReader entries = block->reader();
  const std::uint32_t count = block->count();
  for (std::uint32_t index = 0; index < count; ++index) {
    IndexNodeStorage::release(storageAt(entries[index]));
  }
  freeBlock(block);
}

IndexNodeChildren IndexNodeChildren::fromNodes(std::vector<IndexNode> nodes) {
  std::sort(nodes.begin(), nodes.end(),
            [](const IndexNode& left, const IndexNode& right) { return left.name() < right.name(); });
  return fromSortedNodes(nodes);
}

IndexNodeChildren IndexNodeChildren::fromSortedNodes(std::span<IndexNode> nodes) {
  for (std::size_t index = 1; index < nodes.size(); ++index) {
    // Strictly ascending names rule out both a wrong order and duplicates.
    requireInvariant(nodes[index - 1].name() < nodes[index].name(), "two children of one name");
  }
  return fromCheckedSortedNodes(nodes);
}

// The order is taken on trust here; names out of order would make lowerBound miss children. The
// handles in `nodes` are moved from, and their references pass to the block without being counted
// again.
IndexNodeChildren IndexNodeChildren::fromCheckedSortedNodes(std::span<IndexNode> nodes) {
  IndexNodeChildren children;
  if (nodes.empty()) {
    return children;
  }
  const Plan plan = planFor(
      [nodes](auto&& visit) {
        for (const IndexNode& node : nodes) {
          visit(referenceOf(node));
        }
      },
      nodes.size(), 0);
  Block* block = allocateBlock(nodes.size(), plan);
  // Read before the entries are written, because the first of them overwrites the place that holds
  // it.
  const std::uint32_t capacity = block->capacity();
  children.block_ = IndexNodeAddressSpace::referenceOf(block);
  const EntryWriter entries = block->writer();
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    // With `index` as the end, the search for a free far slot covers the entries already written
    // and not the unset ones behind them.
    entries.set(index, adoptedReference(std::move(nodes[index])), index);
  }
  block->setCount(static_cast<std::uint32_t>(nodes.size()), capacity);
  return children;
}

// Builds a new block from `base` and the changes in one pass, leaving `base` as it is. A change
// without a node removes the child of that name, or does nothing when there is none.
IndexNodeChildren IndexNodeChildren::withChanges(const IndexNodeChildren& base, std::span<const Change> changes) {
  const std::size_t existing = base.size();
  // Where each change lands in `base`, and whether it meets a child of its name there.
  struct Landing {
    std::size_t position;
    bool replaces;
  };
  std::vector<Landing> landings;
  landings.reserve(changes.size());
  for (std::size_t index = 0; index < changes.size(); ++index) {
    requireInvariant(index == 0 || changes[index - 1].name < changes[index].name, "changes out of name order");
    requireInvariant(changes[index].node == nullptr || changes[index].node->name() == changes[index].name,
                     "change stored under another name");
    const std::size_t position = base.lowerBound(changes[index].name);
    landings.push_back({position, position < existing && base[position].name() == changes[index].name});
  }
  // Visits the references of the result in name order: once to size the block, once to fill it.
  const EntryReader kept = existing == 0 ? EntryReader{} : base.block()->reader();
  // From a, c, e with b added and c removed, both changes land at position 1: a is kept, b
  // visited, c skipped because its change replaces it, and e kept at the end, which gives a, b, e.
  const auto forEachResult = [&](auto&& visit) {
    std::size_t next = 0;
    const auto keepUpTo = [&](std::size_t end) {
      for (; next < end; ++next) {
        visit(kept[next]);
      }
    };
    for (std::size_t index = 0; index < changes.size(); ++index) {
      keepUpTo(landings[index].position);
      next += landings[index].replaces ? 1 : 0;
      if (changes[index].node != nullptr) {
        visit(referenceOf(*changes[index].node));
      }
    }
    keepUpTo(existing);
  };
  std::size_t count = 0;
  forEachResult([&count](std::uint32_t) { ++count; });
  IndexNodeChildren result;
  // When no child is left, the result has no block at all.
  if (count == 0) {
    return result;
  }
  const Plan plan = planFor(forEachResult, count, kept.base);
  Block* block = allocateBlock(count, plan);
  const std::uint32_t capacity = block->capacity();
  result.block_ = IndexNodeAddressSpace::referenceOf(block);
  const EntryWriter entries = block->writer();
  std::size_t position = 0;
  forEachResult([&](std::uint32_t reference) {
    // The block takes a reference of its own to kept and new children alike, since `base` and the
    // changes go on holding theirs.
    storageAt(reference)->retain();
    entries.set(position, reference, position);
    ++position;
  });
  block->setCount(static_cast<std::uint32_t>(count), capacity);
  return result;
}

std::size_t IndexNodeChildren::capacity() const noexcept { return block_ == 0 ? 0 : block()->capacity(); }

std::uint64_t IndexNodeChildren::allocatedBytes() const noexcept {
  // Counts the block alone, without the nodes, and in full even when other maps share it.
  return block_ == 0 ? 0 : blockBytes(block()->capacity(), block()->layout(), block()->farSlots());
}

std::size_t IndexNodeChildren::lowerBound(std::string_view name) const noexcept {
  if (block_ == 0) {
    return 0;
  }
  // A binary search over the entries as read once from the word.
  const Block* own = block();
  const std::uint32_t bits = own->flags();
  const std::byte* entries = own->entries(bits);
  const std::uint32_t base = own->base(bits);
  std::size_t first = 0;
  std::size_t count = own->count(bits);
  // Finds the first child whose name is not less than `name`: for d among a, c, e it looks at c,
  // goes on to e and answers 2. A name after the last child gives the number of children.
  while (count > 0) {
    const std::size_t half = count / 2;
    if (viewAt(entries, base, first + half).name() < name) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

std::optional<std::size_t> IndexNodeChildren::indexOf(std::string_view name) const noexcept {
  const std::size_t position = lowerBound(name);
  // The position must be compared with the size first, as it may be one past the last entry.
  if (position == size() || (*this)[position].name() != name) {
    return std::nullopt;
  }
  return position;
}

std::optional<IndexNodeView> IndexNodeChildren::find(std::string_view name) const noexcept {
  const std::optional<std::size_t> position = indexOf(name);
  if (!position) {
    return std::nullopt;
  }
  // The view is borrowed; a caller who wants the node beyond this map makes an IndexNode of it.
  return (*this)[*position];
}

// Gives this map a block that it alone holds, with room for `minimumCapacity` entries and able to
// take `arriving` (0 for none). The children and their order stay the same. The block may change,
// so pointers into it must be fetched after this call.
void IndexNodeChildren::makeUniqueWithRoom(std::size_t minimumCapacity, std::uint32_t arriving) {
  const std::size_t count = size();
  Block* current = block_ == 0 ? nullptr : block();
  const bool unique = current != nullptr && Block::ReferenceCount::isUnique(current->word);
  // takesInPlace comes last because it may move the base, which other holders of a shared block
  // would see.
  if (unique && current->capacity() >= minimumCapacity && current->takesInPlace(arriving)) {
    return;
  }
  const std::size_t wanted = std::max(minimumCapacity, count);
  if (wanted == 0) {
    return;
  }
  const EntryReader kept = current == nullptr ? EntryReader{} : current->reader();
  // A wide block stays wide; any other is laid out anew for its children and the arriving one.
  const Plan plan = current != nullptr && !current->isNarrow()
                        ? Plan{}
                        : planFor(
                              [&](auto&& visit) {
                                for (std::size_t index = 0; index < count; ++index) {
                                  visit(kept[index]);
                                }
                                if (arriving != 0) {
                                  visit(arriving);
                                }
                              },
                              wanted, count == 0 ? 0 : kept.base);
  Block* fresh = allocateBlock(wanted, plan);
  const std::uint32_t capacity = fresh->capacity();
  const EntryWriter entries = fresh->writer();
  for (std::size_t index = 0; index < count; ++index) {
    const std::uint32_t reference = kept[index];
    // A sole holder's references move over without counting. With a shared block, both blocks
    // refer to the children from now on, so they are retained, and this comes before the old block
    // is released below in case the other holders have let go meanwhile.
    if (!unique) {
      storageAt(reference)->retain();
    }
    entries.set(index, reference, index);
  }
  fresh->setCount(static_cast<std::uint32_t>(count), capacity);
  if (unique) {
    freeBlock(current);  // its references moved to the fresh block
  } else {
    release(block_);
  }
  block_ = IndexNodeAddressSpace::referenceOf(fresh);
}

void IndexNodeChildren::reserve(std::size_t capacity) { makeUniqueWithRoom(capacity, 0); }

std::optional<IndexNode> IndexNodeChildren::insertOrReplace(IndexNode child) {
  const std::size_t position = lowerBound(child.name());
  const std::uint32_t arriving = referenceOf(child);
  if (position < size() && (*this)[position].name() == child.name()) {
    makeUniqueWithRoom(size(), arriving);
    Block* own = block();
    // Taken out before the entry is overwritten, so that the caller gets the replaced node still
    // alive.
    std::optional<IndexNode> replaced = takenOut(own->referenceAt(position));
    own->setReferenceAt(position, adoptedReference(std::move(child)), own->count());
    return replaced;
  }
  const std::size_t count = size();
  const bool full = count == capacity();
  // A full block grows by half, and by at least 1, before rounding: 0 to 1, 1 to 2, 10 to 15.
  // Repeated insertions therefore do not copy the block each time.
  makeUniqueWithRoom(full ? count + std::max<std::size_t>(count / 2, 1) : count + 1, arriving);
  Block* own = block();
  // Read before the shift, which in a block with one free entry or more overwrites the place that
  // holds it.
  const std::uint32_t room = own->capacity();
  const EntryWriter entries = own->writer();
  const std::size_t width = entries.narrow ? 2 : 4;
  std::memmove(entries.entries + (position + 1) * width, entries.entries + position * width, (count - position) * width);
  // The shift leaves count + 1 entries in use, so that many are searched for a free far slot.
  entries.set(position, adoptedReference(std::move(child)), count + 1);
  own->setCount(static_cast<std::uint32_t>(count + 1), room);
  return std::nullopt;
}

std::optional<IndexNode> IndexNodeChildren::remove(std::string_view name) {
  const std::optional<std::size_t> position = indexOf(name);
  if (!position) {
    return std::nullopt;
  }
  // A shared block is copied only now, after the name was found, so removing a missing child
  // copies nothing.
  makeUniqueWithRoom(size(), 0);
  Block* own = block();
  const std::uint32_t count = own->count();
  const std::uint32_t room = own->capacity();
  std::optional<IndexNode> removed = takenOut(own->referenceAt(*position));
  const std::size_t width = bytesPerEntry(own->layout());
  std::byte* entries = own->entries();
  // The offsets stay valid at their new positions, because they count from the base or name a far
  // slot. A far slot that the removed child used becomes free once no entry names it.
  std::memmove(entries + *position * width, entries + (*position + 1) * width, (count - *position - 1) * width);
  // The block stays even when its last child goes, and its capacity with it.
  own->setCount(count - 1, room);
  return removed;
}

}  // namespace quorrel
