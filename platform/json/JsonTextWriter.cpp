#include "platform/json/JsonTextWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/format/LossyUTF8.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

bool needsEscape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

constexpr std::uint64_t kEveryByte = 0x0101'0101'0101'0101;
constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080;

// 0x80 in some byte when a byte of `word` is below `limit` (at most 0x80); exact as to whether
// there is one, not as to which.
constexpr std::uint64_t anyByteBelow(std::uint64_t word, std::uint8_t limit) noexcept {
  return (word - kEveryByte * limit) & ~word & kHighBits;
}

// Whether `value` is ASCII that needs no escape, eight bytes at a time: a document writes
// millions of names, keys and dates, nearly all of them such text.
bool isPlainAscii(std::string_view value) noexcept {
  const char* at = value.data();
  const char* const end = at + value.size();
  for (; end - at >= 8; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof(word));
    const std::uint64_t special = anyByteBelow(word, 0x20) | anyByteBelow(word ^ (kEveryByte * '"'), 1) |
                                  anyByteBelow(word ^ (kEveryByte * '\\'), 1) | (word & kHighBits);
    if (special != 0) {
      return false;
    }
  }
  return std::none_of(at, end, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return needsEscape(byte) || byte >= 0x80;
  });
}

void appendEscape(std::string& text, unsigned char byte) {
  switch (byte) {
    case '"':
      text += "\\\"";
      return;
    case '\\':
      text += "\\\\";
      return;
    case '\b':
      text += "\\b";
      return;
    case '\f':
      text += "\\f";
      return;
    case '\n':
      text += "\\n";
      return;
    case '\r':
      text += "\\r";
      return;
    case '\t':
      text += "\\t";
      return;
    default: {
      constexpr std::string_view kHex = "0123456789abcdef";
      const std::array<char, 6> escape{'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      text.append(escape.data(), escape.size());
    }
  }
}

}  // namespace

void JsonTextWriter::beginValue() {
  if (needsComma_) {
    text_ += ',';
  }
  needsComma_ = true;
}

void JsonTextWriter::beginObject() {
  beginValue();
  text_ += '{';
  needsComma_ = false;
}

void JsonTextWriter::endObject() {
  text_ += '}';
  needsComma_ = true;
}

void JsonTextWriter::beginArray() {
  beginValue();
  text_ += '[';
  needsComma_ = false;
}

void JsonTextWriter::endArray() {
  text_ += ']';
  needsComma_ = true;
}

void JsonTextWriter::key(std::string_view name) {
  beginValue();
  appendEscaped(name);
  text_ += ':';
  needsComma_ = false;  // the key's value follows without a comma
}

void JsonTextWriter::string(std::string_view value) {
  beginValue();
  appendEscaped(value);
}

void JsonTextWriter::integer(std::int64_t value) {
  beginValue();
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  text_.append(digits.data(), end);
}

void JsonTextWriter::value(const nlohmann::json& json) {
  beginValue();
  text_ += jsonText(json);
}

void JsonTextWriter::appendEscaped(std::string_view value) {
  // The usual text (a name, a key, a date) is ASCII that needs no escape: one append.
  if (isPlainAscii(value)) {
    text_ += '"';
    text_ += value;
    text_ += '"';
    return;
  }
  if (!isValidUTF8(value)) {
    appendEscaped(lossyUTF8(value));
    return;
  }
  text_ += '"';
  std::size_t runStart = 0;
  for (std::size_t index = 0; index < value.size(); ++index) {
    const auto byte = static_cast<unsigned char>(value[index]);
    if (needsEscape(byte)) {
      text_.append(value.data() + runStart, index - runStart);
      appendEscape(text_, byte);
      runStart = index + 1;
    }
  }
  text_.append(value.data() + runStart, value.size() - runStart);
  text_ += '"';
}

}  // namespace quorrel
