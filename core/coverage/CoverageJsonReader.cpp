/*
 * Turns JSON text and single JSON values into typed results, with failures returned as
 * CoverageJsonError. The decoders test the JSON type before reading, because nlohmann's accessors
 * throw on a mismatch. Dates and UUIDs pass through decodeJsonString first, so a non-string is
 * wrongType and a string of the wrong form is malformedText. A decoder does not know its value's
 * key, so these errors start with an empty path.
 */
#include "core/coverage/CoverageJsonReader.h"

#include <limits>

#include "platform/format/DateText.h"

namespace quorrel {
namespace {

CoverageJsonError failure(CoverageJsonErrorCode code) { return CoverageJsonError{code, {}, {}}; }

}  // namespace

CoverageJsonResult<nlohmann::json> parseCoverageJson(std::string_view text) {
  // Parsing without exceptions: a malformed text yields a discarded value.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    return std::unexpected(failure(CoverageJsonErrorCode::invalidJson));
  }
  return json;
}

CoverageJsonResult<std::string> decodeJsonString(const nlohmann::json& json) {
  if (!json.is_string()) {
    return std::unexpected(failure(CoverageJsonErrorCode::wrongType));
  }
  return json.get_ref<const std::string&>();
}

CoverageJsonResult<std::int64_t> decodeJsonInt64(const nlohmann::json& json) {
  // is_number_integer is also true for unsigned values, so this case must come first.
  // 9223372036854775808, one above the int64 maximum, is refused here; read directly as int64 it
  // would turn negative.
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(failure(CoverageJsonErrorCode::valueOutOfRange));
    }
    return static_cast<std::int64_t>(value);
  }
  if (json.is_number_integer()) {
    return json.get<std::int64_t>();
  }
  // Floats end here as well, so 3.0 is wrongType although its value is whole.
  return std::unexpected(failure(CoverageJsonErrorCode::wrongType));
}

// Parsed text holds 7 as unsigned, -7 as a signed integer and 7.5 as a float, which lead to
// success, valueOutOfRange and wrongType in turn.
CoverageJsonResult<std::uint64_t> decodeJsonUInt64(const nlohmann::json& json) {
  if (json.is_number_unsigned()) {
    return json.get<std::uint64_t>();
  }
  if (json.is_number_integer()) {  // a negative integer
    return std::unexpected(failure(CoverageJsonErrorCode::valueOutOfRange));
  }
  return std::unexpected(failure(CoverageJsonErrorCode::wrongType));
}

// Accepts integers as well as floats. An integer above 2^53 may be rounded on its way to double.
CoverageJsonResult<double> decodeJsonNumber(const nlohmann::json& json) {
  if (!json.is_number()) {
    return std::unexpected(failure(CoverageJsonErrorCode::wrongType));
  }
  return json.get<double>();
}

CoverageJsonResult<bool> decodeJsonBool(const nlohmann::json& json) {
  if (!json.is_boolean()) {
    return std::unexpected(failure(CoverageJsonErrorCode::wrongType));
  }
  return json.get<bool>();
}

CoverageJsonResult<Timestamp> decodeJsonDate(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  if (auto date = parseDate(*text)) {
    return *date;
  }
  return std::unexpected(failure(CoverageJsonErrorCode::malformedText));
}

CoverageJsonResult<Uuid> decodeJsonUuid(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  if (auto uuid = Uuid::fromText(*text)) {
    return *uuid;
  }
  return std::unexpected(failure(CoverageJsonErrorCode::malformedText));
}

// Refusing non-objects here reports an array or a string as wrongType, rather than as an object
// whose keys are all absent.
CoverageJsonResult<CoverageJsonObject> CoverageJsonObject::of(const nlohmann::json& json) {
  if (!json.is_object()) {
    return std::unexpected(failure(CoverageJsonErrorCode::wrongType));
  }
  return CoverageJsonObject(json);
}

// A null value counts as absent, so {"a": null} and {} look the same to the caller. The pointer
// leads into the JSON value behind json_ and holds only while that value lives unchanged.
const nlohmann::json* CoverageJsonObject::find(std::string_view key) const {
  const auto found = json_->find(key);
  if (found == json_->end() || found->is_null()) {
    return nullptr;
  }
  return &*found;
}

}  // namespace quorrel
