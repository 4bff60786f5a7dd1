#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quorrel {

// Stable text names of an enumeration whose cases are numbered 0, 1, 2, ... in declaration order.
// Specialise with `static constexpr std::array<std::string_view, N> names` listing each case's
// raw value in declaration order; rawValue(), fromRawValue() and allCases() then work for it.
template <typename E>
struct RawValueNames;

template <typename E>
concept RawValueEnum = requires {
  RawValueNames<E>::names;
};

template <RawValueEnum E>
constexpr std::string_view rawValue(E value) noexcept {
  return RawValueNames<E>::names[static_cast<std::size_t>(value)];
}

// The case whose raw value is exactly `raw` (case-sensitive), or nothing.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view raw) noexcept {
  const auto& names = RawValueNames<E>::names;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (names[index] == raw) {
      return static_cast<E>(index);
    }
  }
  return std::nullopt;
}

// Every case, in declaration order.
template <RawValueEnum E>
constexpr auto allCases() noexcept {
  constexpr std::size_t count = RawValueNames<E>::names.size();
  std::array<E, count> cases{};
  for (std::size_t index = 0; index < count; ++index) {
    cases[index] = static_cast<E>(index);
  }
  return cases;
}

}  // namespace quorrel
