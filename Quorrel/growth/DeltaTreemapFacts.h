#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "Quorrel/growth/DeltaTreemapCurrentFact.h"
#include "platform/hash/FlatPathTable.h"

namespace quorrel {

// The current facts of one Growth comparison by tile path. A comparison holds up to 50,000 of
// them and may be stopped at any point, so they lie in a flat table (their paths back to back)
// rather than in an allocation or three each: a stopped comparison lets them go in a few frees.
class DeltaTreemapFacts {
  using Table = FlatPathTable<DeltaTreemapCurrentFact>;  // each stored with an empty path

 public:
  class Iterator {
   public:
    using value_type = std::pair<std::string_view, DeltaTreemapCurrentFact>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    value_type operator*() const {
      const auto [path, stored] = *at_;
      return {path, withPath(stored, path)};
    }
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
    friend class DeltaTreemapFacts;
    explicit Iterator(Table::Iterator at) : at_(at) {}
    Table::Iterator at_;
  };

  // Room for `count` facts whose paths take `pathBytes`.
  void reserve(std::size_t count, std::size_t pathBytes) { facts_.reserve(count, pathBytes); }
  // Adds the fact of `path` (its own path is not read); false, and nothing added, for a path
  // already held.
  bool add(std::string_view path, DeltaTreemapCurrentFact fact) {
    fact.path.clear();
    return facts_.insert(path, std::move(fact));
  }

  std::optional<DeltaTreemapCurrentFact> find(std::string_view path) const {
    const DeltaTreemapCurrentFact* stored = facts_.find(path);
    return stored != nullptr ? std::optional(withPath(*stored, path)) : std::nullopt;
  }
  // The fact of `path`; std::out_of_range when there is none.
  DeltaTreemapCurrentFact at(std::string_view path) const {
    std::optional<DeltaTreemapCurrentFact> fact = find(path);
    if (!fact) {
      throw std::out_of_range("no Growth fact for that path");
    }
    return std::move(*fact);
  }
  bool contains(std::string_view path) const { return facts_.contains(path); }
  std::size_t size() const noexcept { return facts_.size(); }
  bool empty() const noexcept { return facts_.empty(); }
  // In the order they were added.
  Iterator begin() const { return Iterator(facts_.begin()); }
  Iterator end() const { return Iterator(facts_.end()); }

  // The same facts for the same paths, in any order.
  friend bool operator==(const DeltaTreemapFacts& left, const DeltaTreemapFacts& right) {
    if (left.size() != right.size()) {
      return false;
    }
    for (const auto& [path, fact] : left) {
      if (right.find(path) != fact) {
        return false;
      }
    }
    return true;
  }

 private:
  static DeltaTreemapCurrentFact withPath(DeltaTreemapCurrentFact fact, std::string_view path) {
    fact.path = path;
    return fact;
  }

  Table facts_;
};

}  // namespace quorrel
