#include "platform/json/JsonTextWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/format/LossyUTF8.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

bool needsEscape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

#if defined(__SSE2__)
// Whether a byte of the sixteen in `low` and `high` is not plain ASCII or needs an escape.
bool anySpecial(std::uint64_t low, std::uint64_t high) noexcept {
  const __m128i bytes = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  // Compared as signed, the bytes from 0x80 up are negative: "below 0x20" takes them too.
  const __m128i special =
      _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                   _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
  return _mm_movemask_epi8(special) != 0;
}
#else
constexpr std::uint64_t kEveryByte = 0x0101'0101'0101'0101;
constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080;

// 0x80 in some byte when a byte of `word` is below `limit` (at most 0x80); exact as to whether
// there is one, not as to which.
constexpr std::uint64_t anyByteBelow(std::uint64_t word, std::uint8_t limit) noexcept {
  return (word - kEveryByte * limit) & ~word & kHighBits;
}

// 0x80 in some byte when a byte of `word` is not plain ASCII or needs an escape.
constexpr std::uint64_t specialBytes(std::uint64_t word) noexcept {
  return anyByteBelow(word, 0x20) | anyByteBelow(word ^ (kEveryByte * '"'), 1) |
         anyByteBelow(word ^ (kEveryByte * '\\'), 1) | (word & kHighBits);
}

// Whether a byte of the sixteen in `low` and `high` is not plain ASCII or needs an escape.
bool anySpecial(std::uint64_t low, std::uint64_t high) noexcept {
  return (specialBytes(low) | specialBytes(high)) != 0;
}
#endif

template <typename Word>
Word wordAt(const char* at) noexcept {
  Word word = 0;
  std::memcpy(&word, at, sizeof(word));
  return word;
}

// Whether `value` is ASCII that needs no escape, sixteen bytes at a time: a document writes
// millions of names, keys and dates, nearly all of them such text. The last sixteen bytes overlap
// the ones before when the length is not a multiple of sixteen, and shorter texts are looked at
// as two overlapping halves, so that a text takes a load or two.
bool isPlainAscii(std::string_view value) noexcept {
  const char* const at = value.data();
  const std::size_t size = value.size();
  if (size >= 16) {
    for (std::size_t offset = 0; offset + 16 < size; offset += 16) {
      if (anySpecial(wordAt<std::uint64_t>(at + offset), wordAt<std::uint64_t>(at + offset + 8))) {
        return false;
      }
    }
    return !anySpecial(wordAt<std::uint64_t>(at + size - 16), wordAt<std::uint64_t>(at + size - 8));
  }
  if (size >= 8) {
    return !anySpecial(wordAt<std::uint64_t>(at), wordAt<std::uint64_t>(at + size - 8));
  }
  if (size >= 4) {
    const std::uint64_t word = wordAt<std::uint32_t>(at) | std::uint64_t{wordAt<std::uint32_t>(at + size - 4)} << 32;
    return !anySpecial(word, word);
  }
  return std::none_of(at, at + size, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return needsEscape(byte) || byte >= 0x80;
  });
}

// The escape of a byte that JSON does not allow in a string as it is, into `out`; answers its length.
std::size_t writeEscape(char* out, unsigned char byte) {
  const auto put = [out](std::string_view escape) {
    std::memcpy(out, escape.data(), escape.size());
    return escape.size();
  };
  switch (byte) {
    case '"':
      return put("\\\"");
    case '\\':
      return put("\\\\");
    case '\b':
      return put("\\b");
    case '\f':
      return put("\\f");
    case '\n':
      return put("\\n");
    case '\r':
      return put("\\r");
    case '\t':
      return put("\\t");
    default: {
      constexpr std::string_view kHex = "0123456789abcdef";
      const std::array<char, 6> escape{'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      return put({escape.data(), escape.size()});
    }
  }
}

// How far ahead of the text the string is grown at a time: small beside a large text, large
// beside the pieces written.
// How many bytes a byte of a string takes in JSON text.
std::size_t writtenLength(unsigned char byte) {
  std::array<char, 6> escape{};
  return needsEscape(byte) ? writeEscape(escape.data(), byte) : 1;
}

constexpr std::size_t kGrowthStep = 64 * 1024;

}  // namespace

void JsonTextWriter::grow(std::size_t bytes) {
  // Within the reserved capacity no reallocation takes place; beyond it the string doubles.
  text_.resize(used_ + std::max(bytes, kGrowthStep));
}

std::string JsonTextWriter::take() {
  text_.resize(used_);
  used_ = 0;
  needsComma_ = false;
  return std::exchange(text_, {});
}

std::string JsonTextWriter::takeWritten(std::string room) {
  text_.resize(used_);
  room.clear();
  used_ = 0;
  return std::exchange(text_, std::move(room));
}

char* JsonTextWriter::roomForValue(std::size_t bytes) {
  const bool comma = std::exchange(needsComma_, true);
  char* const at = room(bytes + (comma ? 1 : 0));
  if (comma) {
    *at = ',';
    return at + 1;
  }
  return at;
}

void JsonTextWriter::beginObject() {
  *roomForValue(1) = '{';
  needsComma_ = false;
}

void JsonTextWriter::endObject() {
  *room(1) = '}';
  needsComma_ = true;
}

void JsonTextWriter::beginArray() {
  *roomForValue(1) = '[';
  needsComma_ = false;
}

void JsonTextWriter::endArray() {
  *room(1) = ']';
  needsComma_ = true;
}

void JsonTextWriter::key(std::string_view name) {
  writeString(name, ":");
  needsComma_ = false;  // the key's value follows without a comma
}

void JsonTextWriter::string(std::string_view value) { writeString(value, {}); }

void JsonTextWriter::integer(std::int64_t value) {
  constexpr std::size_t kLongestInteger = 20;  // "-9223372036854775808"
  char* const at = roomForValue(kLongestInteger);
  char* const end = std::to_chars(at, at + kLongestInteger, value).ptr;
  used_ -= kLongestInteger - static_cast<std::size_t>(end - at);
}

void JsonTextWriter::value(const nlohmann::json& json) {
  const std::string text = jsonText(json);
  std::memcpy(roomForValue(text.size()), text.data(), text.size());
}

void JsonTextWriter::writeString(std::string_view value, std::string_view suffix) {
  // The usual text (a name, a key, a date) is ASCII that needs no escape: one copy, with the
  // comma before it and the suffix after it.
  if (!isPlainAscii(value)) {
    writeEscapedString(value, suffix);
    return;
  }
  char* const at = roomForValue(value.size() + 2 + suffix.size());
  at[0] = '"';
  value.copy(at + 1, value.size());  // unlike memcpy, sound for an empty view with no data
  at[value.size() + 1] = '"';
  suffix.copy(at + value.size() + 2, suffix.size());
}

void JsonTextWriter::writeEscapedString(std::string_view value, std::string_view suffix) {
  if (!isValidUTF8(value)) {
    writeEscapedString(lossyUTF8(value), suffix);
    return;
  }
  std::size_t length = 2 + suffix.size();  // the quotes and the suffix
  for (const char c : value) {
    length += writtenLength(static_cast<unsigned char>(c));
  }
  char* out = roomForValue(length);
  *out++ = '"';
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (needsEscape(byte)) {
      out += writeEscape(out, byte);
    } else {
      *out++ = c;
    }
  }
  *out++ = '"';
  suffix.copy(out, suffix.size());
}

}  // namespace quorrel
