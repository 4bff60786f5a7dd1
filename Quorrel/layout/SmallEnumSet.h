#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// A set of cases of an enumeration of at most 16 cases, as one bit per case: the per-tile sets
// of the treemap (file kinds, model providers) cost two bytes instead of a tree of nodes.
template <RawValueEnum E>
class SmallEnumSet {
 public:
  SmallEnumSet() = default;
  SmallEnumSet(std::initializer_list<E> cases) {
    for (const E value : cases) {
      insert(value);
    }
  }

  void insert(E value) noexcept { bits_ |= bit(value); }
  bool contains(E value) const noexcept { return (bits_ & bit(value)) != 0; }
  bool empty() const noexcept { return bits_ == 0; }

  // The cases in declaration order.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (const E value : allCases<E>()) {
      if (contains(value)) {
        visit(value);
      }
    }
  }

  friend bool operator==(const SmallEnumSet&, const SmallEnumSet&) = default;

 private:
  static_assert(RawValueNames<E>::names.size() <= 16);
  static std::uint16_t bit(E value) noexcept {
    return static_cast<std::uint16_t>(1U << static_cast<unsigned>(value));
  }

  std::uint16_t bits_ = 0;
};

}  // namespace quorrel
