/*
 * Parses JSON text and converts single JSON values to C++ types, reporting each failure as a
 * value. Every decoder tests the JSON type before calling get, which would throw on a mismatch.
 * Errors start with an empty key path, which the enclosing readers fill in through
 * JsonDecodeError::inside.
 */
#include "platform/json/JsonReader.h"

#include <limits>

#include "platform/format/DateText.h"

namespace quorrel {
namespace {

JsonDecodeError failure(JsonDecodeErrorCode code) { return JsonDecodeError{code, {}, {}, {}}; }

}  // namespace

JsonResult<nlohmann::json> parseJson(std::string_view text) {
  // Parsing without exceptions: a malformed text yields a discarded value.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // Discarded is a state apart from JSON null, so the text "null" still parses successfully.
  if (json.is_discarded()) {
    return std::unexpected(failure(JsonDecodeErrorCode::invalidJson));
  }
  return json;
}

JsonResult<std::string> decodeJsonString(const nlohmann::json& json) {
  if (!json.is_string()) {
    return std::unexpected(failure(JsonDecodeErrorCode::wrongType));
  }
  return json.get_ref<const std::string&>();
}

JsonResult<std::int64_t> decodeJsonInt64(const nlohmann::json& json) {
  // Unsigned must be tested first: is_number_integer is also true for unsigned values, and reading
  // 9223372036854775808 as signed would wrap to a negative number instead of being refused.
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(failure(JsonDecodeErrorCode::valueOutOfRange));
    }
    return static_cast<std::int64_t>(value);
  }
  if (json.is_number_integer()) {
    return json.get<std::int64_t>();
  }
  // Floats end here too: 3.0 is the wrong type even though its value is whole.
  return std::unexpected(failure(JsonDecodeErrorCode::wrongType));
}

JsonResult<std::uint64_t> decodeJsonUInt64(const nlohmann::json& json) {
  if (json.is_number_unsigned()) {
    return json.get<std::uint64_t>();
  }
  if (json.is_number_integer()) {
    // Parsed text stores non-negative integers as unsigned; a value built in memory may hold one
    // as signed.
    const auto value = json.get<std::int64_t>();
    if (value >= 0) {
      return static_cast<std::uint64_t>(value);
    }
    // A negative integer such as -1 has the right type but no unsigned counterpart, hence out of
    // range.
    return std::unexpected(failure(JsonDecodeErrorCode::valueOutOfRange));
  }
  return std::unexpected(failure(JsonDecodeErrorCode::wrongType));
}

JsonResult<double> decodeJsonNumber(const nlohmann::json& json) {
  if (!json.is_number()) {
    return std::unexpected(failure(JsonDecodeErrorCode::wrongType));
  }
  // Integers are accepted as well; beyond 2^53 the conversion to double may round them.
  return json.get<double>();
}

JsonResult<bool> decodeJsonBool(const nlohmann::json& json) {
  if (!json.is_boolean()) {
    return std::unexpected(failure(JsonDecodeErrorCode::wrongType));
  }
  return json.get<bool>();
}

JsonResult<Timestamp> decodeJsonDate(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  // A value that is not a string has already failed as wrongType; a string that parseDate refuses
  // is malformedText.
  if (auto date = parseDate(*text)) {
    return *date;
  }
  return std::unexpected(failure(JsonDecodeErrorCode::malformedText));
}

JsonResult<Uuid> decodeJsonUuid(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  if (auto uuid = Uuid::fromText(*text)) {
    return *uuid;
  }
  return std::unexpected(failure(JsonDecodeErrorCode::malformedText));
}

}  // namespace quorrel
