#include "core/index/tree/NodeName.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/invariant/Invariant.h"
#include "platform/memory/MallocGoodSize.h"

namespace quorrel {

static_assert(sizeof(NodeName) == 8);

namespace {
constexpr std::size_t kBlockHeaderBytes = 8;
}  // namespace

NodeName::NodeName() noexcept : word_(1) {}

NodeName::NodeName(std::string_view bytes) : word_(1) {
  if (bytes.size() <= kInlineCapacity) {
    auto* raw = reinterpret_cast<unsigned char*>(&word_);
    raw[0] = static_cast<unsigned char>((bytes.size() << 1) | 1U);
    std::memcpy(raw + 1, bytes.data(), bytes.size());
    return;
  }
  requireInvariant(bytes.size() <= std::numeric_limits<std::uint32_t>::max(), "node name longer than 4 GiB");
  void* memory = std::malloc(kBlockHeaderBytes + bytes.size());
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  auto* newBlock = new (memory) Block{{1}, static_cast<std::uint32_t>(bytes.size())};
  std::memcpy(newBlock->bytes(), bytes.data(), bytes.size());
  word_ = reinterpret_cast<std::uintptr_t>(newBlock);
}

NodeName::NodeName(const NodeName& other) noexcept : word_(other.word_) { retain(); }

NodeName::NodeName(NodeName&& other) noexcept : word_(other.word_) { other.word_ = 1; }

NodeName& NodeName::operator=(const NodeName& other) noexcept {
  const std::uintptr_t word = other.word_;
  other.retain();
  release();
  word_ = word;
  return *this;
}

NodeName& NodeName::operator=(NodeName&& other) noexcept {
  if (this != &other) {
    release();
    word_ = other.word_;
    other.word_ = 1;
  }
  return *this;
}

NodeName::~NodeName() { release(); }

std::uint64_t NodeName::estimatedHeapBytes(std::size_t byteCount) noexcept {
  return isHeapBackedLength(byteCount) ? mallocGoodSize(kBlockHeaderBytes + byteCount) : 0;
}

void NodeName::retain() const noexcept {
  if (isInline()) {
    return;
  }
  const std::uint32_t before = block()->references.fetch_add(1, std::memory_order_relaxed);
  requireInvariant(before < std::numeric_limits<std::uint32_t>::max(), "node name reference count overflow");
}

void NodeName::release() noexcept {
  if (isInline()) {
    return;
  }
  Block* heap = block();
  if (heap->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    heap->~Block();
    std::free(heap);
  }
  word_ = 1;
}

}  // namespace quorrel
