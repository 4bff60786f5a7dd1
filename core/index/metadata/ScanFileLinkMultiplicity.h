#pragma once

#include <cstdint>
#include <optional>

namespace quorrel {

// Whether a file has one name or several (hard links), from its link count: 1 gives single, 2 or
// more multiple, 0 unknown; directories and symbolic links are unknown. The numbers are stable.
enum class ScanFileLinkMultiplicity : std::uint8_t { unknown = 0, single = 1, multiple = 2 };

inline std::optional<ScanFileLinkMultiplicity> scanFileLinkMultiplicityFromRawValue(std::uint8_t raw) noexcept {
  if (raw <= 2) {
    return static_cast<ScanFileLinkMultiplicity>(raw);
  }
  return std::nullopt;
}

}  // namespace quorrel
