/*
 * Builds and frees the reference-counted blocks behind names longer than seven bytes; shorter
 * names are written into the handle itself. A block comes from the carved size classes or from
 * malloc, and nothing in it records which. The release path works that out again from the stored
 * length and the handle's tag, so both must still match what the constructor used.
 */
#include "core/index/tree/NodeName.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/index/tree/FixedBlockAllocator.h"
#include "platform/invariant/Invariant.h"
#include "platform/memory/MallocGoodSize.h"

namespace quorrel {

static_assert(sizeof(NodeName) == 8);

namespace {

constexpr std::size_t kBlockHeaderBytes = NodeName::kHeapBlockHeaderBytes;

// Most long names are short enough for a block of their own size class, carved without a
// malloc header or rounding to 16; longer ones come from malloc.
struct NodeNameBlockSizes {
  static constexpr std::array<std::size_t, 7> values{16, 24, 32, 40, 48, 56, 64};
};
using NodeNameBlockAllocator = FixedBlockAllocator<NodeNameBlockSizes>;
static_assert(NodeNameBlockSizes::values.back() == NodeName::kLargestCarvedHeapBlockBytes);

void* allocateNameBlock(std::size_t byteCount, bool inMallocBlock) {
  // A 20-byte name needs 28 bytes with its header and takes a 32-byte block; 56 bytes just fill
  // the 64-byte class, and 57 go to malloc.
  if (const std::size_t carved = NodeName::carvedBlockBytes(byteCount); carved != 0 && !inMallocBlock) {
    return NodeNameBlockAllocator::allocate(carved);
  }
  void* memory = std::malloc(kBlockHeaderBytes + byteCount);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return memory;
}

void freeNameBlock(void* block, std::size_t byteCount, bool inMallocBlock) noexcept {
  if (const std::size_t carved = NodeName::carvedBlockBytes(byteCount); carved != 0 && !inMallocBlock) {
    NodeNameBlockAllocator::deallocate(block, carved);
  } else {
    std::free(block);
  }
}

}  // namespace

NodeName::NodeName(std::string_view bytes) : NodeName(bytes, false) {}

NodeName NodeName::inMallocBlock(std::string_view bytes) { return NodeName(bytes, true); }

NodeName::NodeName(std::string_view bytes, bool inMallocBlock) : word_(1) {
  if (bytes.size() <= kInlineCapacity) {
    auto* raw = reinterpret_cast<unsigned char*>(&word_);
    // For "abc" this is 7: length 3 shifted up, plus the low bit that no block pointer has set.
    raw[0] = static_cast<unsigned char>((bytes.size() << 1) | 1U);
    std::memcpy(raw + 1, bytes.data(), bytes.size());
    return;
  }
  requireInvariant(bytes.size() <= std::numeric_limits<std::uint32_t>::max(), "node name longer than 4 GiB");
  void* memory = allocateNameBlock(bytes.size(), inMallocBlock);
  auto* newBlock = new (memory) Block{{1}, static_cast<std::uint32_t>(bytes.size())};
  std::memcpy(newBlock->bytes(), bytes.data(), bytes.size());
  word_ = reinterpret_cast<std::uintptr_t>(newBlock) | (inMallocBlock ? kMallocBlockTag : 0);
}

std::uint64_t NodeName::mallocBlockBytes(std::size_t byteCount) noexcept {
  static_assert(sizeof(Block) == kHeapBlockHeaderBytes);
  return mallocGoodSize(kBlockHeaderBytes + byteCount);
}

void NodeName::retainBlock() const noexcept {
  // Relaxed is enough, since the caller's own reference already keeps the block alive.
  const std::uint32_t before = block()->references.fetch_add(1, std::memory_order_relaxed);
  requireInvariant(before < std::numeric_limits<std::uint32_t>::max(), "node name reference count overflow");
}

void NodeName::releaseBlock() noexcept {
  Block* heap = block();
  // Acquire-release makes every other holder's use of the block happen before the last one frees
  // it.
  if (heap->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Read before the block is destroyed, because the length selects where the memory goes back.
    const std::size_t byteCount = heap->length;
    heap->~Block();
    freeNameBlock(heap, byteCount, (word_ & kMallocBlockTag) != 0);
  }
  word_ = 1;
}

}  // namespace quorrel
