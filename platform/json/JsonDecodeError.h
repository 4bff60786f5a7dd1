#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

enum class JsonDecodeErrorCode {
  invalidJson,
  missingKey,
  wrongType,
  unknownRawValue,
  valueOutOfRange,
  malformedText,  // a string that should hold a date or a UUID holds something else
  ruleViolation,
  duplicateKey,    // strict parsing: one object names a key twice
  nestingTooDeep,  // strict parsing: arrays and objects nested beyond the document's limit
};

template <>
struct RawValueNames<JsonDecodeErrorCode> {
  static constexpr std::array<std::string_view, 9> names{
      "invalid_json",   "missing_key",    "wrong_type",    "unknown_raw_value", "value_out_of_range",
      "malformed_text", "rule_violation", "duplicate_key", "nesting_too_deep",
  };
};

// Why the JSON form of one of our records could not be read. No part of the record is kept when
// reading fails.
struct JsonDecodeError {
  JsonDecodeErrorCode code;
  // Where the fault is, from the record being read: "binding.rootIdentity.opaqueValue",
  // "observations[3].kind"; empty for the record itself.
  std::string keyPath;
  // For ruleViolation: the stable code and the sentence of the rule the decoded value breaks.
  std::string ruleCode;
  std::string ruleMessage;

  static JsonDecodeError rule(std::string_view ruleCode, std::string ruleMessage) {
    return {JsonDecodeErrorCode::ruleViolation, {}, std::string(ruleCode), std::move(ruleMessage)};
  }

  // The same error seen from the enclosing object, in which the faulty value sits under `key`
  // (a key name, or an array position such as "[3]").
  JsonDecodeError inside(std::string_view key) const;

  std::string_view codeText() const noexcept { return rawValue(code); }
  std::string message() const;

  friend bool operator==(const JsonDecodeError&, const JsonDecodeError&) = default;
};

}  // namespace quorrel
