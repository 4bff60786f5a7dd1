/*
 * Turns arbitrary byte strings into length-prefixed valid UTF-8 and back. Writing escapes a string
 * only when it can't be stored unchanged; reading checks the whole stored form as UTF-8, then
 * copies it or undoes its escapes. The reader expects the stored bytes without their varint count,
 * so its caller must have consumed the count.
 */
#include "core/documents/baseline/BaselineString.h"

#include <cstdint>

#include "core/documents/baseline/BaselineVarint.h"
#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

constexpr char kEscape = '\0';
constexpr unsigned kEscapeBase = 0x80;  // a byte b is stored as U+0080 + b

bool storableAsItIs(std::string_view bytes) noexcept {
  return bytes.find(kEscape) == std::string_view::npos && isValidUTF8(bytes);
}

std::string escaped(std::string_view bytes) {
  std::string stored;
  // An escaped byte takes three bytes, so double the size is a first estimate, not a bound.
  stored.reserve(bytes.size() * 2);
  std::size_t at = 0;
  while (at < bytes.size()) {
    // NUL is itself well-formed UTF-8, so it is forced to length 0 here; copied through, it would
    // read back as the start of an escape.
    const std::size_t length = bytes[at] == kEscape ? 0 : wellFormedUTF8Length(bytes, at);
    if (length > 0) {
      stored.append(bytes.substr(at, length));
      at += length;
      continue;
    }
    const unsigned codePoint = kEscapeBase + static_cast<std::uint8_t>(bytes[at]);
    stored.push_back(kEscape);
    // Byte 0xFF becomes U+017F, stored as 00 C5 BF; a NUL byte becomes U+0080, stored as 00 C2 80.
    stored.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    stored.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    at += 1;
  }
  return stored;
}

bool unescapeInto(std::string_view stored, std::string& bytes) {
  bytes.clear();
  bytes.reserve(stored.size());
  for (std::size_t at = 0; at < stored.size(); ++at) {
    if (stored[at] != kEscape) {
      bytes.push_back(stored[at]);
      continue;
    }
    // An escape is NUL and one two-byte sequence from U+0080 to U+017F.
    if (at + 2 >= stored.size() || wellFormedUTF8Length(stored, at + 1) != 2) {
      return false;
    }
    const unsigned codePoint = ((static_cast<std::uint8_t>(stored[at + 1]) & 0x1F) << 6) |
                               (static_cast<std::uint8_t>(stored[at + 2]) & 0x3F);
    // Two-byte sequences reach U+07FF, so the upper bound matters: C6 80 is U+0180, which stands
    // for no byte.
    if (codePoint < kEscapeBase || codePoint > kEscapeBase + 0xFF) {
      return false;
    }
    bytes.push_back(static_cast<char>(codePoint - kEscapeBase));
    // Skips the two-byte sequence; the loop's own increment steps over the NUL.
    at += 2;
  }
  return true;
}

}  // namespace

void appendBaselineString(std::string& out, std::string_view bytes) {
  if (storableAsItIs(bytes)) {
    appendVarint(out, bytes.size());
    out.append(bytes);
    return;
  }
  const std::string stored = escaped(bytes);
  appendVarint(out, stored.size());
  out.append(stored);
}

bool readBaselineString(std::string_view stored, std::string& out) {
  if (!isValidUTF8(stored)) {
    return false;
  }
  if (stored.find(kEscape) == std::string_view::npos) {
    out = std::string(stored);  // room for exactly its bytes, where assign could take twice the inline room
    return true;
  }
  return unescapeInto(stored, out);
}

}  // namespace quorrel
