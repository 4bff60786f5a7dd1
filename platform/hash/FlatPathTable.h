#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/hash/LinearProbing.h"

namespace quorrel {

// Paths, compared as bytes, each with a value, for tables of tens of thousands of long paths
// that are made, read and dropped at once: the paths lie back to back in blocks of a mebibyte,
// the values in one vector in the order of addition, and one open-addressed table finds them.
// Nothing is allocated per path, so filling one reserved up front allocates nothing, and dropping
// one is a few frees however many paths it holds: no block is as large as those an allocator
// hands back to the system at once, page by page (8 MiB and up for jemalloc). An erased path
// keeps its place until the table grows again.
template <class Value>
class FlatPathTable {
 public:
  struct Entry {
    std::size_t hash = 0;
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool erased = false;
    Value value{};
  };

  FlatPathTable() = default;
  FlatPathTable(const FlatPathTable& other)
      : used_(other.used_), entries_(other.entries_), table_(other.table_), live_(other.live_) {
    for (const Block& block : other.blocks_) {
      blocks_.push_back({std::make_unique_for_overwrite<char[]>(block.capacity), block.capacity});
      std::copy_n(block.bytes.get(), block.capacity, blocks_.back().bytes.get());
    }
  }
  FlatPathTable(FlatPathTable&&) noexcept = default;
  FlatPathTable& operator=(FlatPathTable other) noexcept {
    std::swap(blocks_, other.blocks_);
    std::swap(spareBlocks_, other.spareBlocks_);
    std::swap(entries_, other.entries_);
    std::swap(table_, other.table_);
    std::swap(live_, other.live_);
    std::swap(used_, other.used_);
    return *this;
  }

  class Iterator {
   public:
    using value_type = std::pair<std::string_view, const Value&>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    value_type operator*() const { return {table_->pathOf(table_->entries_[index_]), table_->entries_[index_].value}; }
    Iterator& operator++() {
      ++index_;
      skipErased();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& left, const Iterator& right) { return left.index_ == right.index_; }

   private:
    friend class FlatPathTable;
    Iterator(const FlatPathTable* table, std::size_t index) : table_(table), index_(index) { skipErased(); }
    void skipErased() {
      while (index_ < table_->entries_.size() && table_->entries_[index_].erased) {
        ++index_;
      }
    }

    const FlatPathTable* table_ = nullptr;
    std::size_t index_ = 0;
  };

  // Room for `count` paths in all, and `bytes` more of them, without growing.
  void reserve(std::size_t count, std::size_t bytes = 0) {
    const std::size_t erased = entries_.size() - live_;
    if (table_.empty() || (std::max(count, live_) + erased) * 2 > table_.size()) {
      rebuild(std::max(count, live_), 0);
    }
    reserveBytes(bytes);
  }

  // Adds `path` with `value`; false, and nothing changed, when the path is there.
  bool insert(std::string_view path, Value value) { return insertHashed(path, hashOf(path), std::move(value)); }

  // Adds each path from `first` to `last` not held yet, with a default value. Room for them all is
  // made first, and each group of paths asks for its slots before it probes them, so a hundred
  // thousand paths wait for the table's memory once a group rather than once a path.
  template <std::forward_iterator Paths>
  void insertAll(Paths first, Paths last) {
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (Paths path = first; path != last; ++path) {
      ++count;
      bytes += std::string_view(*path).size();
    }
    reserve(live_ + count, bytes);
    constexpr std::size_t kGroup = 16;
    std::array<std::pair<std::string_view, std::size_t>, kGroup> group;
    while (first != last) {
      std::size_t size = 0;
      for (; size < kGroup && first != last; ++size, ++first) {
        const std::string_view path(*first);
        group[size] = {path, hashOf(path)};
        __builtin_prefetch(&table_[group[size].second & (table_.size() - 1)]);
      }
      for (std::size_t index = 0; index < size; ++index) {
        insertHashed(group[index].first, group[index].second, Value{});
      }
    }
  }

  // False when the path was not there.
  bool erase(std::string_view path) {
    if (table_.empty()) {
      return false;
    }
    const std::size_t slot = slotOf(path, hashOf(path));
    if (isFree(table_[slot])) {
      return false;
    }
    entries_[entryOf(table_[slot])].erased = true;
    --live_;
    const std::size_t mask = table_.size() - 1;
    const std::size_t freed = closeLinearProbeHole(table_, slot, isFree, [&](std::uint64_t held) {
      return entries_[entryOf(held)].hash & mask;
    });
    table_[freed] = 0;
    return true;
  }

  const Value* find(std::string_view path) const {
    if (table_.empty()) {
      return nullptr;
    }
    const std::uint64_t held = table_[slotOf(path, hashOf(path))];
    return isFree(held) ? nullptr : &entries_[entryOf(held)].value;
  }
  bool contains(std::string_view path) const { return find(path) != nullptr; }

  std::size_t size() const noexcept { return live_; }
  bool empty() const noexcept { return live_ == 0; }
  // In the order of addition.
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, entries_.size()}; }

 private:
  // Per slot the entry's index + 1 (0 for a free slot) in the low half and the high half of its
  // hash in the high one, so a probe reads an entry only when its hash may match.
  static constexpr std::uint64_t kHighHalf = 0xFFFF'FFFF'0000'0000ULL;
  static std::uint64_t slotValue(std::size_t entry, std::size_t hash) {
    return (static_cast<std::uint64_t>(hash) & kHighHalf) | static_cast<std::uint32_t>(entry + 1);
  }
  static std::size_t entryOf(std::uint64_t held) { return static_cast<std::uint32_t>(held) - 1; }
  static bool isFree(std::uint64_t held) { return static_cast<std::uint32_t>(held) == 0; }
  static std::size_t hashOf(std::string_view path) { return std::hash<std::string_view>{}(path); }

  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  // One hash and one probe a path (the table grows first when it must).
  bool insertHashed(std::string_view path, std::size_t hash, Value value) {
    if ((entries_.size() + 1) * 2 > table_.size()) {
      if (!table_.empty() && !isFree(table_[slotOf(path, hash)])) {
        return false;
      }
      rebuild(live_ * 2 + 1, path.size());
    }
    std::uint64_t& slot = table_[slotOf(path, hash)];
    if (!isFree(slot)) {
      return false;
    }
    slot = slotValue(entries_.size(), hash);
    entries_.push_back(storedPath(path, hash, std::move(value)));
    ++live_;
    return true;
  }

  // Path bytes: `capacity` of them, the first `used_` of the last block in use.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
  };

  std::string_view pathOf(const Entry& entry) const {
    return {blocks_[entry.block].bytes.get() + entry.offset, entry.length};
  }

  // Blocks enough for `bytes` more path bytes, and one for the ends of blocks that paths leave
  // unused. A path longer than a block gets one of its own when it comes.
  void reserveBytes(std::size_t bytes) {
    std::size_t room = blocks_.empty() ? 0 : blocks_.back().capacity - used_;
    for (const Block& block : spareBlocks_) {
      room += block.capacity;
    }
    if (room >= bytes) {
      return;
    }
    for (std::size_t blocks = (bytes - room) / kBlockBytes + 2; blocks > 0; --blocks) {
      spareBlocks_.push_back({std::make_unique_for_overwrite<char[]>(kBlockBytes), kBlockBytes});
    }
  }

  // `path` copied to the blocks, as the entry of `hash` and `value`.
  Entry storedPath(std::string_view path, std::size_t hash, Value value) {
    if (blocks_.empty() || blocks_.back().capacity - used_ < path.size()) {
      if (!spareBlocks_.empty() && spareBlocks_.front().capacity >= path.size()) {
        blocks_.push_back(std::move(spareBlocks_.front()));
        spareBlocks_.erase(spareBlocks_.begin());
      } else {
        const std::size_t capacity = std::max(kBlockBytes, path.size());
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity});
      }
      used_ = 0;
    }
    std::copy(path.begin(), path.end(), blocks_.back().bytes.get() + used_);
    Entry entry{hash, static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_),
                static_cast<std::uint32_t>(path.size()), false, std::move(value)};
    used_ += path.size();
    return entry;
  }

  // The slot holding `path`, or the free slot where it would go.
  std::size_t slotOf(std::string_view path, std::size_t hash) const {
    const std::uint64_t high = static_cast<std::uint64_t>(hash) & kHighHalf;
    return linearProbe(table_, hash & (table_.size() - 1), isFree, [&](std::uint64_t held) {
      if ((held & kHighHalf) != high) {
        return false;
      }
      const Entry& entry = entries_[entryOf(held)];
      return entry.hash == hash && pathOf(entry) == path;
    });
  }

  // A table for `count` paths at most half full and room for `bytes` more, erased paths dropped.
  void rebuild(std::size_t count, std::size_t bytes) {
    FlatPathTable rebuilt;
    rebuilt.table_.assign(std::bit_ceil(std::max<std::size_t>(16, count * 2)), 0);
    rebuilt.entries_.reserve(count);
    std::size_t kept = bytes;
    for (const Entry& entry : entries_) {
      kept += entry.erased ? 0 : entry.length;
    }
    rebuilt.reserveBytes(kept);
    for (Entry& entry : entries_) {
      if (!entry.erased) {
        const std::string_view path = pathOf(entry);
        rebuilt.table_[rebuilt.slotOf(path, entry.hash)] = slotValue(rebuilt.entries_.size(), entry.hash);
        rebuilt.entries_.push_back(rebuilt.storedPath(path, entry.hash, std::move(entry.value)));
        ++rebuilt.live_;
      }
    }
    *this = std::move(rebuilt);
  }

  std::vector<Block> blocks_;       // in use; the last is filled up to `used_`
  std::vector<Block> spareBlocks_;  // reserved, not yet in use
  std::size_t used_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::uint64_t> table_;  // a power of two long, or empty before the first path
  std::size_t live_ = 0;
};

}  // namespace quorrel
