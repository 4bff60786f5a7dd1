#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// A set of paths, compared as bytes, as a viewer's selection holds them. A Shift-click over a
// long list adds a hundred thousand paths at once, so the paths lie back to back in one buffer
// and one open-addressed table finds them: no allocation per path. Copies share their contents
// until one of them changes, so a selection copied into each request that reads it costs nothing.
// A value, used on one thread at a time.
class SelectionPathSet {
 public:
  class Iterator;

  SelectionPathSet() = default;
  SelectionPathSet(std::initializer_list<std::string_view> paths);
  template <std::input_iterator Paths>
  SelectionPathSet(Paths first, Paths last) {
    insert(first, last);
  }

  // False when the path was there already.
  bool insert(std::string_view path);
  template <std::input_iterator Paths>
  void insert(Paths first, Paths last) {
    if constexpr (std::forward_iterator<Paths>) {
      std::size_t count = 0;
      std::size_t bytes = 0;
      for (Paths path = first; path != last; ++path) {
        ++count;
        bytes += std::string_view(*path).size();
      }
      reserve(size() + count, bytes);
    }
    for (; first != last; ++first) {
      insert(std::string_view(*first));
    }
  }
  // False when the path was not there.
  bool erase(std::string_view path);
  bool contains(std::string_view path) const;
  void clear() { storage_.reset(); }
  // Room for `count` paths, and `bytes` more of them, without growing.
  void reserve(std::size_t count, std::size_t bytes = 0);

  std::size_t size() const noexcept { return storage_ ? storage_->live : 0; }
  bool empty() const noexcept { return size() == 0; }

  Iterator begin() const;
  Iterator end() const;

  // The same paths, in any order.
  friend bool operator==(const SelectionPathSet& left, const SelectionPathSet& right);

 private:
  struct Entry {
    std::size_t offset = 0;
    std::size_t hash = 0;
    std::uint32_t length = 0;
    bool erased = false;
  };
  struct Storage {
    std::string bytes;                 // every entry's path, back to back
    std::vector<Entry> entries;        // in insertion order; erased ones stay until a rebuild
    // Per slot the entry's index + 1 (0 for a free slot) in the low half, the high half of its
    // hash in the high one, so a probe reads an entry only when its hash may match; a power of
    // two long.
    std::vector<std::uint64_t> table;
    std::size_t live = 0;

    std::string_view path(const Entry& entry) const { return {bytes.data() + entry.offset, entry.length}; }
    // The slot holding `path`, or the free slot where it would go.
    std::size_t slotOf(std::string_view path, std::size_t hash) const;
    // Adds a path that is not there at `slot`, the free slot slotOf gave.
    void append(std::string_view path, std::size_t hash, std::size_t slot);
  };

  // The storage, made this set's own first when another copy shares it.
  Storage& writable();
  // Storage for at least `count` paths with the table at most half full, erased paths dropped.
  void rebuild(std::size_t count, std::size_t bytes);

  std::shared_ptr<Storage> storage_;
};

class SelectionPathSet::Iterator {
 public:
  using value_type = std::string_view;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::forward_iterator_tag;

  Iterator() = default;
  std::string_view operator*() const { return storage_->path(storage_->entries[index_]); }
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
  friend class SelectionPathSet;
  Iterator(const Storage* storage, std::size_t index) : storage_(storage), index_(index) { skipErased(); }
  void skipErased() {
    while (storage_ != nullptr && index_ < storage_->entries.size() && storage_->entries[index_].erased) {
      ++index_;
    }
  }

  const Storage* storage_ = nullptr;
  std::size_t index_ = 0;
};

}  // namespace quorrel
