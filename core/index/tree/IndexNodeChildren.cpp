#include "core/index/tree/IndexNodeChildren.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "core/index/tree/FixedBlockAllocator.h"
#include "core/index/tree/IndexNode.h"
#include "platform/invariant/Invariant.h"
#include "platform/memory/MallocGoodSize.h"

namespace quorrel {

std::uint32_t IndexNodeChildren::Block::capacity() const noexcept {
  if ((countAndRoomFlag & kRoomFlag) == 0) {
    return countAndRoomFlag;
  }
  std::uint32_t capacity = 0;
  std::memcpy(&capacity, entries() + count(), sizeof capacity);
  return capacity;
}

void IndexNodeChildren::Block::setCount(std::uint32_t count, std::uint32_t capacity) noexcept {
  countAndRoomFlag = count < capacity ? count | kRoomFlag : count;
  if (count < capacity) {
    std::memcpy(static_cast<void*>(entries() + count), &capacity, sizeof capacity);
  }
}

namespace {
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kEntryBytes = 4;
constexpr std::size_t kSmallestCarvedCapacity = 2;
constexpr std::size_t kLargestCapacity = (std::size_t{1} << 31) - 1;  // the count's top bit is a flag

struct ChildrenBlockSizes {
  static constexpr std::size_t kCount =
      (IndexNodeChildren::kLargestCarvedBlockBytes - kHeaderBytes) / kEntryBytes + 1 - kSmallestCarvedCapacity;
  static constexpr std::array<std::size_t, kCount> values = [] {
    std::array<std::size_t, kCount> sizes{};
    for (std::size_t index = 0; index < kCount; ++index) {
      sizes[index] = kHeaderBytes + kEntryBytes * (index + kSmallestCarvedCapacity);
    }
    return sizes;
  }();
};
using ChildrenBlockAllocator = FixedBlockAllocator<ChildrenBlockSizes>;

bool isCarved(std::uint64_t bytes) noexcept { return bytes <= IndexNodeChildren::kLargestCarvedBlockBytes; }

void* allocateChildrenBlock(std::uint64_t bytes) {
  if (isCarved(bytes)) {
    return ChildrenBlockAllocator::allocate(bytes);
  }
  void* memory = std::malloc(bytes);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return memory;
}

void freeChildrenBlock(void* block, std::uint64_t bytes) noexcept {
  if (isCarved(bytes)) {
    ChildrenBlockAllocator::deallocate(block, bytes);
  } else {
    std::free(block);
  }
}
}  // namespace

static_assert(sizeof(IndexNode) == kEntryBytes);

std::uint64_t IndexNodeChildren::blockBytes(std::size_t capacity) noexcept {
  return kHeaderBytes + kEntryBytes * static_cast<std::uint64_t>(capacity);
}

std::size_t IndexNodeChildren::capacityForAtLeast(std::size_t count) noexcept {
  if (count == 0) {
    return 0;
  }
  requireInvariant(count <= kLargestCapacity, "child map beyond 2^31 entries");
  if (isCarved(blockBytes(count))) {
    return std::max(count, kSmallestCarvedCapacity);
  }
  const std::size_t capacity = (mallocGoodSize(blockBytes(count)) - kHeaderBytes) / kEntryBytes;
  return std::min(capacity, kLargestCapacity);
}

std::int64_t estimatedChildDictionaryBytes(std::int64_t capacity) noexcept {
  if (capacity <= 0) {
    return 0;
  }
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const auto entries = static_cast<std::uint64_t>(capacity);
  if (entries > (kLargest - kHeaderBytes - 16) / kEntryBytes) {
    return -1;
  }
  const std::uint64_t bytes = IndexNodeChildren::blockBytes(entries);
  return static_cast<std::int64_t>(isCarved(bytes) ? bytes : mallocGoodSize(bytes));
}

IndexNodeChildren::IndexNodeChildren(const IndexNodeChildren& other) noexcept : block_(other.block_) {
  if (block_ != nullptr) {
    block_->references.fetch_add(1, std::memory_order_relaxed);
  }
}

IndexNodeChildren::IndexNodeChildren(IndexNodeChildren&& other) noexcept : block_(other.block_) {
  other.block_ = nullptr;
}

IndexNodeChildren& IndexNodeChildren::operator=(const IndexNodeChildren& other) noexcept {
  IndexNodeChildren copy(other);
  std::swap(block_, copy.block_);
  return *this;
}

IndexNodeChildren& IndexNodeChildren::operator=(IndexNodeChildren&& other) noexcept {
  std::swap(block_, other.block_);
  return *this;
}

IndexNodeChildren::~IndexNodeChildren() { release(block_); }

void IndexNodeChildren::release(Block* block) noexcept {
  if (block == nullptr || block->references.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    return;
  }
  IndexNode* entries = block->entries();
  const std::uint64_t bytes = blockBytes(block->capacity());
  for (std::uint32_t index = 0; index < block->count(); ++index) {
    entries[index].~IndexNode();
  }
  block->~Block();
  freeChildrenBlock(block, bytes);
}

IndexNodeChildren IndexNodeChildren::fromNodes(std::vector<IndexNode> nodes) {
  std::sort(nodes.begin(), nodes.end(),
            [](const IndexNode& left, const IndexNode& right) { return left.name() < right.name(); });
  return fromSortedNodes(nodes);
}

IndexNodeChildren IndexNodeChildren::fromSortedNodes(std::span<IndexNode> nodes) {
  for (std::size_t index = 1; index < nodes.size(); ++index) {
    requireInvariant(nodes[index - 1].name() < nodes[index].name(), "two children of one name");
  }
  IndexNodeChildren children;
  children.reserve(nodes.size());
  if (children.block_ == nullptr) {
    return children;
  }
  const std::uint32_t capacity = children.block_->capacity();
  IndexNode* slots = children.block_->entries();
  for (IndexNode& node : nodes) {
    new (slots++) IndexNode(std::move(node));
  }
  children.block_->setCount(static_cast<std::uint32_t>(nodes.size()), capacity);
  return children;
}

IndexNodeChildren IndexNodeChildren::withChanges(const IndexNodeChildren& base, std::span<const Change> changes) {
  const std::span<const IndexNode> existing = base.entries();
  // Where each change lands in `base`, and whether it meets a child of its name there.
  struct Landing {
    std::size_t position;
    bool replaces;
  };
  std::vector<Landing> landings;
  landings.reserve(changes.size());
  std::size_t count = existing.size();
  for (std::size_t index = 0; index < changes.size(); ++index) {
    requireInvariant(index == 0 || changes[index - 1].name < changes[index].name, "changes out of name order");
    const std::size_t position = base.lowerBound(changes[index].name);
    const bool replaces = position < existing.size() && existing[position].name() == changes[index].name;
    landings.push_back({position, replaces});
    count = count - (replaces ? 1 : 0) + (changes[index].node != nullptr ? 1 : 0);
  }
  IndexNodeChildren result;
  result.reserve(count);
  if (result.block_ == nullptr) {
    return result;
  }
  const std::uint32_t capacity = result.block_->capacity();  // read before the slots overwrite it
  IndexNode* slots = result.block_->entries();
  std::size_t next = 0;
  const auto copyUpTo = [&](std::size_t end) {
    for (; next < end; ++next) {
      new (slots++) IndexNode(existing[next]);
    }
  };
  for (std::size_t index = 0; index < changes.size(); ++index) {
    copyUpTo(landings[index].position);
    next += landings[index].replaces ? 1 : 0;
    if (changes[index].node != nullptr) {
      requireInvariant(changes[index].node->name() == changes[index].name, "change stored under another name");
      new (slots++) IndexNode(*changes[index].node);
    }
  }
  copyUpTo(existing.size());
  result.block_->setCount(static_cast<std::uint32_t>(count), capacity);
  return result;
}

std::size_t IndexNodeChildren::capacity() const noexcept { return block_ == nullptr ? 0 : block_->capacity(); }

IndexNode* IndexNodeChildren::mutableEntries() noexcept { return block_->entries(); }

std::size_t IndexNodeChildren::lowerBound(std::string_view name) const noexcept {
  const std::span<const IndexNode> all = entries();
  const auto found = std::partition_point(all.begin(), all.end(),
                                          [name](const IndexNode& entry) { return entry.name() < name; });
  return static_cast<std::size_t>(found - all.begin());
}

std::optional<std::size_t> IndexNodeChildren::indexOf(std::string_view name) const noexcept {
  const std::size_t position = lowerBound(name);
  if (position == size() || handles()[position].name() != name) {
    return std::nullopt;
  }
  return position;
}

std::optional<IndexNodeView> IndexNodeChildren::find(std::string_view name) const noexcept {
  const std::optional<std::size_t> position = indexOf(name);
  if (!position) {
    return std::nullopt;
  }
  return (*this)[*position];
}

void IndexNodeChildren::makeUniqueWithRoom(std::size_t minimumCapacity) {
  const bool unique = block_ != nullptr && block_->references.load(std::memory_order_acquire) == 1;
  if (unique && block_->capacity() >= minimumCapacity) {
    return;
  }
  const std::size_t capacity = capacityForAtLeast(std::max(minimumCapacity, size()));
  if (capacity == 0) {
    return;
  }
  void* memory = allocateChildrenBlock(blockBytes(capacity));
  auto* fresh = new (memory) Block{{1}, 0};
  const std::uint32_t count = block_ == nullptr ? 0 : block_->count();
  if (block_ != nullptr) {
    IndexNode* source = block_->entries();
    IndexNode* target = fresh->entries();
    for (std::uint32_t index = 0; index < count; ++index) {
      if (unique) {
        new (target + index) IndexNode(std::move(source[index]));
      } else {
        new (target + index) IndexNode(source[index]);
      }
    }
  }
  fresh->setCount(count, static_cast<std::uint32_t>(capacity));
  release(block_);
  block_ = fresh;
}

void IndexNodeChildren::reserve(std::size_t capacity) { makeUniqueWithRoom(capacity); }

std::optional<IndexNode> IndexNodeChildren::insertOrReplace(IndexNode child) {
  const std::size_t position = lowerBound(child.name());
  if (position < size() && entries()[position].name() == child.name()) {
    makeUniqueWithRoom(size());
    std::optional<IndexNode> replaced(std::move(mutableEntries()[position]));
    mutableEntries()[position] = std::move(child);
    return replaced;
  }
  const std::size_t count = size();
  if (block_ == nullptr || count == capacity() || block_->references.load(std::memory_order_acquire) != 1) {
    const std::size_t grown = count == capacity() ? count + std::max<std::size_t>(count / 2, 1) : count + 1;
    makeUniqueWithRoom(grown);
  }
  const std::uint32_t room = block_->capacity();
  IndexNode* slots = mutableEntries();
  // IndexNode is one reference with no self-references: shifting the bytes moves the handles.
  std::memmove(static_cast<void*>(slots + position + 1), static_cast<const void*>(slots + position),
               (count - position) * sizeof(IndexNode));
  new (slots + position) IndexNode(std::move(child));
  block_->setCount(static_cast<std::uint32_t>(count + 1), room);
  return std::nullopt;
}

std::optional<IndexNode> IndexNodeChildren::remove(std::string_view name) {
  const std::size_t position = lowerBound(name);
  if (position == size() || entries()[position].name() != name) {
    return std::nullopt;
  }
  makeUniqueWithRoom(size());
  const std::uint32_t count = block_->count();
  const std::uint32_t room = block_->capacity();
  IndexNode* slots = mutableEntries();
  std::optional<IndexNode> removed(std::move(slots[position]));
  slots[position].~IndexNode();
  std::memmove(static_cast<void*>(slots + position), static_cast<const void*>(slots + position + 1),
               (count - position - 1) * sizeof(IndexNode));
  block_->setCount(count - 1, room);
  return removed;
}

}  // namespace quorrel
