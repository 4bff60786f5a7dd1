#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

enum class AnalyticsEncodingErrorCode {
  prohibitedField,      // a key somewhere holds a prohibited fragment; the detail names the fragment
  prohibitedValue,      // a text breaks a value rule, or the payload breaks the schema; the detail says which
  unexpectedFields,     // not an object, or the envelope breaks the schema; the detail is "unknown"
  nonCanonicalPayload,  // a valid signal, but not in its canonical bytes
  unreadableJson,       // not JSON, or not an object or array at the top; the reader's own error is kept
};

template <>
struct RawValueNames<AnalyticsEncodingErrorCode> {
  static constexpr std::array<std::string_view, 5> names{"prohibited_field", "prohibited_value", "unexpected_fields",
                                                         "non_canonical_payload", "unreadable_json"};
};

// Why a signal could not be encoded, stored or sent. It says what kind of rule failed and no
// more: never the key or the value that broke it.
struct AnalyticsEncodingError {
  AnalyticsEncodingErrorCode code = AnalyticsEncodingErrorCode::unexpectedFields;
  std::string detail;
  std::optional<JsonDecodeError> readerError;  // for unreadableJson, unchanged

  static AnalyticsEncodingError prohibitedField(std::string_view fragment) {
    return {AnalyticsEncodingErrorCode::prohibitedField, std::string(fragment), std::nullopt};
  }
  static AnalyticsEncodingError prohibitedValue(std::string_view rule) {
    return {AnalyticsEncodingErrorCode::prohibitedValue, std::string(rule), std::nullopt};
  }
  static AnalyticsEncodingError invalidPayload() { return prohibitedValue("invalid typed event payload"); }
  static AnalyticsEncodingError unexpectedFields() {
    return {AnalyticsEncodingErrorCode::unexpectedFields, "unknown", std::nullopt};
  }
  static AnalyticsEncodingError nonCanonicalPayload() {
    return {AnalyticsEncodingErrorCode::nonCanonicalPayload, {}, std::nullopt};
  }
  static AnalyticsEncodingError unreadableJson(JsonDecodeError error) {
    return {AnalyticsEncodingErrorCode::unreadableJson, {}, std::move(error)};
  }

  std::string_view codeText() const noexcept { return rawValue(code); }
  std::string message() const;

  friend bool operator==(const AnalyticsEncodingError&, const AnalyticsEncodingError&) = default;
};

}  // namespace quorrel
