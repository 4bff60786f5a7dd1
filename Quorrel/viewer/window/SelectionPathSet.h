#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string_view>
#include <variant>

#include "platform/hash/FlatPathTable.h"

namespace quorrel {

// A set of paths, compared as bytes, as a viewer's selection holds them. A Shift-click over a
// long list adds a hundred thousand paths at once, so they go to a flat table: no allocation per
// path. Copies share their contents until one of them changes, so a selection copied into each
// request that reads it costs nothing. A value, used on one thread at a time.
class SelectionPathSet {
  using Table = FlatPathTable<std::monostate>;

 public:
  class Iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    std::string_view operator*() const { return (*at_).first; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    friend class SelectionPathSet;
    explicit Iterator(Table::Iterator at) : at_(at) {}
    Table::Iterator at_;
  };

  SelectionPathSet() = default;
  SelectionPathSet(std::initializer_list<std::string_view> paths) { insert(paths.begin(), paths.end()); }
  template <std::input_iterator Paths>
  SelectionPathSet(Paths first, Paths last) {
    insert(first, last);
  }

  // False when the path was there already.
  bool insert(std::string_view path) { return !contains(path) && writable().insert(path, {}); }
  template <std::input_iterator Paths>
  void insert(Paths first, Paths last) {
    if (first == last) {
      return;
    }
    Table& table = writable();
    if constexpr (std::forward_iterator<Paths>) {
      table.insertAll(first, last);
    } else {
      for (; first != last; ++first) {
        table.insert(std::string_view(*first), {});
      }
    }
  }
  // False when the path was not there.
  bool erase(std::string_view path) { return contains(path) && writable().erase(path); }
  bool contains(std::string_view path) const { return paths_ && paths_->contains(path); }
  void clear() { paths_.reset(); }

  std::size_t size() const noexcept { return paths_ ? paths_->size() : 0; }
  bool empty() const noexcept { return size() == 0; }
  Iterator begin() const { return Iterator(table().begin()); }
  Iterator end() const { return Iterator(table().end()); }

  // The same paths, in any order.
  friend bool operator==(const SelectionPathSet& left, const SelectionPathSet& right);

 private:
  // The table, made this set's own first when another copy shares it.
  Table& writable();
  // The table to read: an empty one while there is none.
  const Table& table() const;

  std::shared_ptr<Table> paths_;
};

}  // namespace quorrel
