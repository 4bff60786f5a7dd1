#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorrel {

class IndexNode;

// The children of an index node: handles sorted by name bytes in one compact block. The block is
// shared by copies (a storage and its copy-on-write copy share it) and copied only when a holder
// that is not its only user writes to it; the child storages themselves are never copied.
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

  std::size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }
  std::size_t capacity() const noexcept;
  std::span<const IndexNode> entries() const noexcept;  // in name order
  const IndexNode* begin() const noexcept;
  const IndexNode* end() const noexcept;

  // The child of exactly that name (bytes compared as they are), or nothing.
  const IndexNode* find(std::string_view name) const noexcept;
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
  struct Block;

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
