#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorrel {

// `bytes` as valid UTF-8 for showing to people: every ill-formed sequence (a stray byte, a
// truncated, overlong or surrogate sequence) becomes one U+FFFD, following the Unicode practice of
// replacing each maximal ill-formed subpart. Valid text comes back unchanged. File names keep
// their original bytes everywhere else; this is only for display.
std::string lossyUTF8(std::string_view bytes);

namespace detail {
// isValidUTF8 for text found not to be all ASCII.
bool isValidUTF8BeyondASCII(std::string_view bytes) noexcept;
}  // namespace detail

// Whether every byte of `bytes` is below 0x80. Eight bytes at a time, the last eight overlapping
// the word before when the length is not a multiple of eight, so that short texts take a load or
// two.
inline bool isAscii(std::string_view bytes) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080;
  const char* const at = bytes.data();
  const std::size_t size = bytes.size();
  std::uint64_t seen = 0;
  if (size >= 8) {
    std::uint64_t word = 0;
    for (std::size_t offset = 0; offset + 8 <= size; offset += 8) {
      std::memcpy(&word, at + offset, 8);
      seen |= word;
    }
    std::memcpy(&word, at + size - 8, 8);
    seen |= word;
  } else if (size >= 4) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, at, 4);
    std::memcpy(&last, at + size - 4, 4);
    seen = first | last;
  } else {
    for (std::size_t offset = 0; offset < size; ++offset) {
      seen |= static_cast<unsigned char>(at[offset]);
    }
  }
  return (seen & kHighBits) == 0;
}

// Whether `bytes` is well-formed UTF-8 (lossyUTF8 would return it unchanged). Names and keys are
// nearly always ASCII, recognised here without a call.
inline bool isValidUTF8(std::string_view bytes) noexcept {
  return isAscii(bytes) || detail::isValidUTF8BeyondASCII(bytes);
}

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at `at`, or 0 when the bytes
// there are ill-formed. For codecs that treat the ill-formed bytes of a name one by one.
std::size_t wellFormedUTF8Length(std::string_view bytes, std::size_t at) noexcept;

}  // namespace quorrel
