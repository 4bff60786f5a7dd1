#include "platform/format/LossyUTF8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080;

// The length of the well-formed sequence starting at `at`, or 0 when it is ill-formed. In the
// latter case `*subpart` is how many bytes form the maximal ill-formed subpart (at least 1).
std::size_t wellFormedLength(std::string_view s, std::size_t at, std::size_t* subpart) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;   // overlong
    if (lead == 0xED) secondHigh = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;   // overlong
    if (lead == 0xF4) secondHigh = 0x8F;  // above U+10FFFF
  } else {
    *subpart = 1;
    return 0;
  }
  std::size_t i = 1;
  for (; i < length && at + i < s.size(); ++i) {
    const unsigned char low = i == 1 ? secondLow : 0x80;
    const unsigned char high = i == 1 ? secondHigh : 0xBF;
    if (byte(at + i) < low || byte(at + i) > high) {
      break;
    }
  }
  if (i == length) {
    return length;
  }
  *subpart = i;
  return 0;
}

}  // namespace

std::string lossyUTF8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t subpart = 0;
    const std::size_t length = wellFormedLength(bytes, at, &subpart);
    if (length > 0) {
      text.append(bytes.substr(at, length));
      at += length;
    } else {
      text.append(kReplacement);
      at += subpart;
    }
  }
  return text;
}

bool detail::isValidUTF8BeyondASCII(std::string_view bytes) noexcept {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Plain ASCII runs are the common case in file names: eight bytes at a time.
    if (at + sizeof(std::uint64_t) <= bytes.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at, sizeof(word));
      if ((word & kHighBits) == 0) {
        at += sizeof(word);
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t length = wellFormedLength(bytes, at, &subpart);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

std::size_t wellFormedUTF8Length(std::string_view bytes, std::size_t at) noexcept {
  std::size_t subpart = 0;
  return wellFormedLength(bytes, at, &subpart);
}

}  // namespace quorrel
