#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json/JsonDecodeError.h"
#include "platform/format/RawValueEnum.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

// Typed, exception-free reading of the JSON values in our records (a record's fields are read
// through JsonRecordReader.h). Every reader checks the JSON type itself, so no nlohmann exception
// can escape; a failure inside an array names the offending position.
namespace quorrel {

template <typename T>
using JsonResult = std::expected<T, JsonDecodeError>;

// Parses JSON text; malformed text is invalidJson.
JsonResult<nlohmann::json> parseJson(std::string_view text);

// Parses a document written by hand or by a script, refusing what parseJson would let pass
// silently: a key named twice in one object (duplicateKey, the later value would win), arrays
// and objects nested more than `maximumDepth` levels (nestingTooDeep) and a number no 64-bit type
// holds (valueOutOfRange: an integer literal beyond 64 bits, which would turn into an inexact
// float, or a float literal beyond the double range). Each error names where it is.
JsonResult<nlohmann::json> parseStrictJson(std::string_view text, std::size_t maximumDepth);

JsonResult<std::string> decodeJsonString(const nlohmann::json& json);
JsonResult<std::int64_t> decodeJsonInt64(const nlohmann::json& json);
JsonResult<std::uint64_t> decodeJsonUInt64(const nlohmann::json& json);
JsonResult<double> decodeJsonNumber(const nlohmann::json& json);
JsonResult<bool> decodeJsonBool(const nlohmann::json& json);
// A date in the one JSON date form (platform/format/DateText.h).
JsonResult<Timestamp> decodeJsonDate(const nlohmann::json& json);
// A UUID in its standard 8-4-4-4-12 text form.
JsonResult<Uuid> decodeJsonUuid(const nlohmann::json& json);

template <RawValueEnum E>
JsonResult<E> decodeJsonRawValue(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  if (auto value = fromRawValue<E>(*text)) {
    return *value;
  }
  return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::unknownRawValue, {}, {}, {}});
}

// Reads an array with `decodeElement` (json -> JsonResult<T>); errors name the position.
template <typename Decode>
auto decodeJsonArray(const nlohmann::json& json, Decode decodeElement)
    -> JsonResult<std::vector<typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type>> {
  using Element = typename std::invoke_result_t<Decode, const nlohmann::json&>::value_type;
  if (!json.is_array()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::wrongType, {}, {}, {}});
  }
  std::vector<Element> elements;
  elements.reserve(json.size());
  for (std::size_t index = 0; index < json.size(); ++index) {
    auto element = decodeElement(json[index]);
    if (!element) {
      return std::unexpected(element.error().inside(fmt::format("[{}]", index)));
    }
    elements.push_back(std::move(*element));
  }
  return elements;
}

}  // namespace quorrel
