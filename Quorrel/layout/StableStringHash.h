#pragma once

#include <cstdint>
#include <string_view>

namespace quorrel {

// 64-bit FNV-1a over the text's bytes: the same in every run and on every machine, so every
// colour derived from a name or a path (jitter, hues of unknown kinds, top-folder slots) is too.
constexpr std::uint64_t stableStringHash(std::string_view text) noexcept {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : text) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace quorrel
