#pragma once

#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorrel {

// A path component as an 8-byte handle, compared byte for byte (names are bytes; two names that
// differ only in Unicode normalisation are different names): the scan builder's working
// directories, the name pool, saved scans and layouts hold names this way (index node storages
// keep their name's bytes themselves). A name of up to kInlineCapacity bytes lives inside the
// handle and costs no heap block; a longer one lives in a reference-counted block that every copy
// of the handle shares, so a pooled name is stored once however many holders carry it. Copies may
// be used and dropped on any thread.
class NodeName {
 public:
  static constexpr std::size_t kInlineCapacity = 7;

  NodeName() noexcept : word_(1) {}  // the empty name
  explicit NodeName(std::string_view bytes);
  // The same name, but a long one in a block of malloc's: for names a scan's working tables make
  // and drop by the thousand. A freed carved block is kept for the next carved name and stays
  // resident beside the tree carved around it; malloc hands its pages back once they are empty.
  static NodeName inMallocBlock(std::string_view bytes);
  // Inline, so that copying, moving and dropping a handle without a block (a short, empty or
  // moved-from name) costs no call.
  NodeName(const NodeName& other) noexcept : word_(other.word_) { retain(); }
  NodeName(NodeName&& other) noexcept : word_(other.word_) { other.word_ = 1; }
  NodeName& operator=(const NodeName& other) noexcept {
    const std::uintptr_t word = other.word_;
    other.retain();
    release();
    word_ = word;
    return *this;
  }
  NodeName& operator=(NodeName&& other) noexcept {
    if (this != &other) {
      release();
      word_ = other.word_;
      other.word_ = 1;
    }
    return *this;
  }
  ~NodeName() { release(); }

  // Inline: every sort, hash and colour of a large tree reads names through here.
  std::string_view view() const noexcept {
    if (isInline()) {
      const auto* raw = reinterpret_cast<const unsigned char*>(&word_);
      return {reinterpret_cast<const char*>(raw + 1), static_cast<std::size_t>(raw[0] >> 1)};
    }
    Block* heap = block();
    return {heap->bytes(), heap->length};
  }
  std::size_t size() const noexcept { return view().size(); }
  std::string str() const { return std::string(view()); }

  bool isHeapBacked() const noexcept { return !isInline(); }
  // True when both handles use one heap block (the name is stored once for both).
  bool sharesStorageWith(const NodeName& other) const noexcept { return isHeapBacked() && word_ == other.word_; }

  // The memory rule of this representation, used by every memory estimate of node names: a name
  // of n bytes is heap-backed when n > kInlineCapacity and then costs its block (an 8-byte header
  // plus the bytes): rounded up to 8 when that is at most 64 bytes (carved from chunks), else
  // malloc's good size; an inline name costs nothing.
  static constexpr std::size_t kHeapBlockHeaderBytes = 8;
  static constexpr std::size_t kLargestCarvedHeapBlockBytes = 64;
  static bool isHeapBackedLength(std::size_t byteCount) noexcept { return byteCount > kInlineCapacity; }
  // The carved block a name of `byteCount` bytes takes, or 0 when it comes from malloc.
  static constexpr std::size_t carvedBlockBytes(std::size_t byteCount) noexcept {
    const std::size_t rounded = (kHeapBlockHeaderBytes + byteCount + 7) & ~std::size_t{7};
    return rounded <= kLargestCarvedHeapBlockBytes ? rounded : 0;
  }
  // Inline for a carved block: a scan's name pool prices nearly every name it meets.
  static std::uint64_t estimatedHeapBytes(std::size_t byteCount) noexcept {
    if (!isHeapBackedLength(byteCount)) {
      return 0;
    }
    const std::size_t carved = carvedBlockBytes(byteCount);
    return carved != 0 ? carved : mallocBlockBytes(byteCount);
  }

  friend bool operator==(const NodeName& left, const NodeName& right) noexcept { return left.view() == right.view(); }
  friend bool operator==(const NodeName& left, std::string_view right) noexcept { return left.view() == right; }
  friend std::strong_ordering operator<=>(const NodeName& left, const NodeName& right) noexcept {
    return left.view() <=> right.view();
  }

 private:
  struct Block {
    std::atomic<std::uint32_t> references;
    std::uint32_t length;
    // the name's bytes follow

    char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
  };
  static_assert(std::endian::native == std::endian::little, "the inline tag is the handle's first byte");

  // Set in a heap handle whose block is malloc's whatever its size (blocks are 8-byte aligned).
  static constexpr std::uintptr_t kMallocBlockTag = 2;
  // What malloc takes for the block of a name of `byteCount` bytes.
  static std::uint64_t mallocBlockBytes(std::size_t byteCount) noexcept;

  NodeName(std::string_view bytes, bool inMallocBlock);
  bool isInline() const noexcept { return (word_ & 1U) != 0; }
  Block* block() const noexcept { return reinterpret_cast<Block*>(word_ & ~kMallocBlockTag); }
  void retain() const noexcept {
    if (!isInline()) {
      retainBlock();
    }
  }
  void release() noexcept {
    if (!isInline()) {
      releaseBlock();
    }
  }
  void retainBlock() const noexcept;
  // Drops this handle's reference to its block and leaves the handle empty.
  void releaseBlock() noexcept;

  // Inline: byte 0 holds (length << 1) | 1 and bytes 1-7 the name. Heap: a Block pointer (even),
  // plus kMallocBlockTag for a name made inMallocBlock.
  std::uintptr_t word_;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::NodeName> {
  std::size_t operator()(const quorrel::NodeName& name) const noexcept {
    return std::hash<std::string_view>{}(name.view());
  }
};
