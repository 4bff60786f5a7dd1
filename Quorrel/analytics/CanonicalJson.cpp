/*
 * Writes a JSON value as compact text with sorted keys, and reads JSON text under a depth limit.
 * Writing walks the value recursively, each level appending to the one string passed down by
 * reference. Strings and floats go through their own helpers, which settle escaping and number
 * form. Reading accepts only an object or an array at the top, while writing takes a value of any
 * type.
 */
#include "Quorrel/analytics/CanonicalJson.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace quorrel {
namespace {

// Far deeper than any signal or spool line nests; bounds the reader's recursion on hostile text.
constexpr std::size_t kAnalyticsJsonMaximumDepth = 64;

// Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as negative,
// below 0x20, and escape them.
bool needsJsonEscape(char byte) { return byte == '"' || byte == '\\' || static_cast<unsigned char>(byte) < 0x20; }

void appendCanonicalString(std::string_view text, std::string& out) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out += '"';
  // First byte not copied yet. For a"b the quote at 1 copies a and moves this to 2; the append
  // after the loop copies b.
  std::size_t plainStart = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char byte = text[at];
    if (!needsJsonEscape(byte)) {
      continue;
    }
    out.append(text.substr(plainStart, at - plainStart));  // plain runs go in whole
    plainStart = at + 1;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHexDigits[static_cast<unsigned char>(byte) >> 4];
        out += kHexDigits[static_cast<unsigned char>(byte) & 0xF];
    }
  }
  // When the last byte was escaped, plainStart equals the size and substr gives an empty view
  // instead of throwing.
  out.append(text.substr(plainStart));
  out += '"';
}

void appendCanonicalFloat(double value, std::string& out) {
  // An integral value that a 64-bit integer holds is written as that integer, so that 5.0 and 5
  // have one form.
  if (std::trunc(value) == value && value >= -0x1p63 && value < 0x1p63) {
    // The upper bound is exclusive because 2^63 does not fit the integer and the cast would be
    // undefined. Negative zero passes the test and is written as 0.
    out += fmt::format("{}", static_cast<std::int64_t>(value));
    return;
  }
  out += fmt::format("{}", value);  // the shortest text that reads back as the same double
}

void appendCanonicalValue(const nlohmann::json& value, std::string& out) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {  // std::map: keys in byte order
        if (!first) {
          out += ',';
        }
        first = false;
        appendCanonicalString(key, out);
        out += ':';
        appendCanonicalValue(member, out);
      }
      out += '}';
      return;
    }
    case nlohmann::json::value_t::array: {
      out += '[';
      for (std::size_t index = 0; index < value.size(); ++index) {
        if (index > 0) {
          out += ',';
        }
        appendCanonicalValue(value[index], out);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::string: appendCanonicalString(value.get_ref<const std::string&>(), out); return;
    case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    // Integers never pass through double, so values beyond 2^53 such as 9007199254740993 keep all
    // their digits.
    case nlohmann::json::value_t::number_integer: out += fmt::format("{}", value.get<std::int64_t>()); return;
    case nlohmann::json::value_t::number_unsigned: out += fmt::format("{}", value.get<std::uint64_t>()); return;
    case nlohmann::json::value_t::number_float: appendCanonicalFloat(value.get<double>(), out); return;
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded: out += "null"; return;
  }
}

}  // namespace

std::string canonicalJsonText(const nlohmann::json& value) {
  std::string text;
  text.reserve(1024);
  appendCanonicalValue(value, text);
  return text;
}

JsonResult<nlohmann::json> readAnalyticsJson(std::string_view text) {
  auto document = parseStrictJson(text, kAnalyticsJsonMaximumDepth);
  // A failed parse skips this test and returns its own error; a bare 5 parses but is refused as
  // the wrong type.
  if (document && !document->is_object() && !document->is_array()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::wrongType, {}, {}, {}});
  }
  return document;
}

}  // namespace quorrel
