#pragma once

#include "platform/invariant/Invariant.h"

namespace quorrel {

// Sums and differences of counters and sizes whose overflow would break an invariant of the index;
// an overflow stops the process with `what`.
template <typename T>
T checkedAdd(T left, T right, const char* what) noexcept {
  T sum{};
  requireInvariant(!__builtin_add_overflow(left, right, &sum), what);
  return sum;
}

template <typename T>
T checkedSubtract(T left, T right, const char* what) noexcept {
  T difference{};
  requireInvariant(!__builtin_sub_overflow(left, right, &difference), what);
  return difference;
}

}  // namespace quorrel
