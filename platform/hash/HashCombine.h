#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace quorrel {

// Feeds values one after another into one hash, so that records hash over their fields in order.
inline void hashCombine(std::size_t& seed, std::size_t value) noexcept {
  seed ^= value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void hashFeed(std::size_t& seed, const T& value) noexcept {
  hashCombine(seed, std::hash<T>{}(value));
}

// An optional value is fed as a presence marker followed by the value when present.
template <typename T>
void hashFeed(std::size_t& seed, const std::optional<T>& value) noexcept {
  hashFeed(seed, value.has_value());
  if (value) {
    hashFeed(seed, *value);
  }
}

}  // namespace quorrel
