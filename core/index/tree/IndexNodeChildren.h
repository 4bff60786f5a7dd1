#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeView.h"

namespace quorrel {

// The children of an index node: handles sorted by name bytes in one compact block. The block is
// shared by copies (a storage and its copy-on-write copy share it) and copied only when a holder
// that is not its only user writes to it; the child storages themselves are never copied.
//
// Readers see the children as a random-access range of borrowed nodes (IndexNodeView) in name
// order, reached by position or by name: nothing a reader holds points into the block, so a
// folder's children may be laid out otherwise without a change to any reader.
//
// Capacity (what the memory figures of the index count): the number of entries the block holds
// before it must grow. A block of capacity c takes blockBytes(c) = 8 + 4c bytes (a handle is 4).
// Blocks of up to kLargestCarvedBlockBytes (most folders) are carved to exactly that size without
// a malloc header, but hold at least two entries (the carved blocks start at 16 bytes); larger
// ones come from malloc and are sized to fill its size class. So the capacity for `wanted` entries
// is capacityForAtLeast(wanted), and estimatedChildDictionaryBytes() prices a capacity by the same
// rule.
class IndexNodeChildren {
 public:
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

  // A position among the children, read as the borrowed child there.
  class Iterator {
   public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;  // it yields values, not references
    using value_type = IndexNodeView;
    using difference_type = std::ptrdiff_t;

    Iterator() noexcept = default;

    IndexNodeView operator*() const noexcept { return *handle_; }
    IndexNodeView operator[](difference_type offset) const noexcept { return handle_[offset]; }
    Iterator& operator++() noexcept { ++handle_; return *this; }
    Iterator operator++(int) noexcept { return Iterator(handle_++); }
    Iterator& operator--() noexcept { --handle_; return *this; }
    Iterator operator--(int) noexcept { return Iterator(handle_--); }
    Iterator& operator+=(difference_type offset) noexcept { handle_ += offset; return *this; }
    Iterator& operator-=(difference_type offset) noexcept { handle_ -= offset; return *this; }
    friend Iterator operator+(Iterator at, difference_type offset) noexcept { return at += offset; }
    friend Iterator operator+(difference_type offset, Iterator at) noexcept { return at += offset; }
    friend Iterator operator-(Iterator at, difference_type offset) noexcept { return at -= offset; }
    friend difference_type operator-(Iterator end, Iterator begin) noexcept { return end.handle_ - begin.handle_; }
    friend bool operator==(Iterator left, Iterator right) noexcept = default;
    friend std::strong_ordering operator<=>(Iterator left, Iterator right) noexcept = default;

   private:
    friend class IndexNodeChildren;
    explicit Iterator(const IndexNode* handle) noexcept : handle_(handle) {}

    const IndexNode* handle_ = nullptr;
  };

  std::size_t size() const noexcept { return block_ == nullptr ? 0 : block_->count(); }
  bool empty() const noexcept { return size() == 0; }
  std::size_t capacity() const noexcept;
  // In name order.
  Iterator begin() const noexcept { return Iterator(handles()); }
  Iterator end() const noexcept { return Iterator(handles() + size()); }
  // The child at `position` (below size()) in name order.
  IndexNodeView operator[](std::size_t position) const noexcept { return handles()[position]; }

  // The child of exactly that name (bytes compared as they are), or nothing.
  std::optional<IndexNodeView> find(std::string_view name) const noexcept;
  // Its position in name order, or nothing.
  std::optional<std::size_t> indexOf(std::string_view name) const noexcept;
  bool sharesStorageWith(const IndexNodeChildren& other) const noexcept {
    return block_ != nullptr && block_ == other.block_;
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

  static std::uint64_t blockBytes(std::size_t capacity) noexcept;
  static std::size_t capacityForAtLeast(std::size_t count) noexcept;

 private:
  // An 8-byte header and `capacity` IndexNode slots, the first `count` of them constructed. Most
  // blocks are full (a sealed folder's is sized for its children), so the capacity is kept only
  // when it exceeds the count: then the first free slot holds it, and the count's top bit says so.
  struct Block {
    static constexpr std::uint32_t kRoomFlag = std::uint32_t{1} << 31;

    std::atomic<std::uint32_t> references;
    std::uint32_t countAndRoomFlag;

    IndexNode* entries() noexcept { return static_cast<IndexNode*>(static_cast<void*>(this + 1)); }
    const IndexNode* entries() const noexcept {
      return static_cast<const IndexNode*>(static_cast<const void*>(this + 1));
    }
    std::uint32_t count() const noexcept { return countAndRoomFlag & ~kRoomFlag; }
    std::uint32_t capacity() const noexcept;
    // The free slot after the last entry is overwritten with the capacity.
    void setCount(std::uint32_t count, std::uint32_t capacity) noexcept;
  };

  const IndexNode* handles() const noexcept { return block_ == nullptr ? nullptr : block_->entries(); }
  std::span<const IndexNode> entries() const noexcept { return {handles(), size()}; }
  IndexNode* mutableEntries() noexcept;
  // Makes the block this holder's own with room for `minimumCapacity` entries.
  void makeUniqueWithRoom(std::size_t minimumCapacity);
  std::size_t lowerBound(std::string_view name) const noexcept;
  static void release(Block* block) noexcept;

  Block* block_ = nullptr;
};

// Estimated heap bytes of a children block with room for `capacity` entries: 0 for capacity 0
// (no block), else blockBytes(capacity) for a carved block and malloc's good size of it for a
// larger one; -1 when that cannot be
// represented. Every child-map figure of the index (scan builder, allocation tracker, path edits)
// uses this one rule.
std::int64_t estimatedChildDictionaryBytes(std::int64_t capacity) noexcept;

}  // namespace quorrel
