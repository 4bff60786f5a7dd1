#pragma once

#include <source_location>

namespace quorrel {

// Stops the process at once: an internal invariant broke (an impossible counter, a caller that
// broke a documented precondition). Never used for bad input, which is reported as a value.
[[noreturn]] void invariantFailure(const char* what,
                                   std::source_location where = std::source_location::current()) noexcept;

inline void requireInvariant(bool holds, const char* what,
                             std::source_location where = std::source_location::current()) noexcept {
  if (!holds) [[unlikely]] {
    invariantFailure(what, where);
  }
}

}  // namespace quorrel
