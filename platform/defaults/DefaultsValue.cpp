#include "platform/defaults/DefaultsValue.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "platform/format/Base64.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

constexpr std::string_view kBoolTag = "bool";
constexpr std::string_view kIntTag = "int";
constexpr std::string_view kDoubleTag = "double";
constexpr std::string_view kStringTag = "string";
constexpr std::string_view kDataTag = "data";
constexpr std::string_view kArrayTag = "array";
constexpr std::string_view kDictionaryTag = "dictionary";

JsonDecodeError malformedDefaultsValue() { return {JsonDecodeErrorCode::wrongType, {}, {}, {}}; }

nlohmann::json doubleJson(double value) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value > 0 ? "inf" : "-inf";
  }
  return value;
}

JsonResult<double> decodeDefaultsDouble(const nlohmann::json& json) {
  if (json.is_number()) {
    return json.get<double>();
  }
  if (json == "nan") {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (json == "inf") {
    return std::numeric_limits<double>::infinity();
  }
  if (json == "-inf") {
    return -std::numeric_limits<double>::infinity();
  }
  return std::unexpected(malformedDefaultsValue());
}

JsonResult<DefaultsValue> decodeDictionary(const nlohmann::json& json) {
  auto entries = decodeJsonArray(json, [](const nlohmann::json& entry) -> JsonResult<std::pair<std::string, DefaultsValue>> {
    JsonRecordReader fields(entry);
    std::string key = fields.fileName("key");
    std::optional<DefaultsValue> value = fields.required<DefaultsValue>("value");
    if (fields.failed()) {
      return std::unexpected(*fields.error());
    }
    return std::pair{std::move(key), std::move(*value)};
  });
  if (!entries) {
    return std::unexpected(entries.error());
  }
  DefaultsValue::Dictionary dictionary;
  for (auto& [key, value] : *entries) {
    dictionary.insert_or_assign(std::move(key), std::move(value));
  }
  return DefaultsValue(std::move(dictionary));
}

JsonResult<DefaultsValue> decodeTagged(std::string_view tag, const nlohmann::json& payload,
                                       JsonRecordReader& object) {
  if (tag == kBoolTag) {
    if (!payload.is_boolean()) {
      return std::unexpected(malformedDefaultsValue());
    }
    return DefaultsValue(payload.get<bool>());
  }
  if (tag == kIntTag) {
    auto integer = decodeJsonInt64(payload);
    return integer ? JsonResult<DefaultsValue>(DefaultsValue(*integer)) : std::unexpected(integer.error());
  }
  if (tag == kDoubleTag) {
    auto number = decodeDefaultsDouble(payload);
    return number ? JsonResult<DefaultsValue>(DefaultsValue(*number)) : std::unexpected(number.error());
  }
  if (tag == kStringTag) {
    std::string text = object.fileName(kStringTag);
    return object.failed() ? std::unexpected(*object.error()) : JsonResult<DefaultsValue>(DefaultsValue(std::move(text)));
  }
  if (tag == kDataTag) {
    auto encoded = decodeJsonString(payload);
    if (!encoded) {
      return std::unexpected(encoded.error());
    }
    auto bytes = base64Decode(*encoded);
    if (!bytes) {
      return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::malformedText, {}, {}, {}});
    }
    return DefaultsValue(DefaultsData{std::move(*bytes)});
  }
  if (tag == kArrayTag) {
    auto items = decodeJsonArray(payload, DefaultsValue::fromJson);
    return items ? JsonResult<DefaultsValue>(DefaultsValue(std::move(*items))) : std::unexpected(items.error());
  }
  if (tag == kDictionaryTag) {
    return decodeDictionary(payload);
  }
  return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::unknownRawValue, {}, {}, {}});
}

// The tag of a tagged object: its one key, not counting the exact-bytes sibling of a string.
std::optional<std::string> tagOf(const nlohmann::json& json) {
  std::optional<std::string> tag;
  for (const auto& [key, payload] : json.items()) {
    if (key == fileNameBytesKey(kStringTag)) {
      continue;
    }
    if (tag) {
      return std::nullopt;
    }
    tag = key;
  }
  return tag;
}

}  // namespace

std::optional<bool> DefaultsValue::boolValue() const {
  const bool* stored = std::get_if<bool>(&value);
  return stored ? std::optional(*stored) : std::nullopt;
}

std::optional<std::int64_t> DefaultsValue::integerValue() const {
  const std::int64_t* stored = std::get_if<std::int64_t>(&value);
  return stored ? std::optional(*stored) : std::nullopt;
}

std::optional<double> DefaultsValue::doubleValue() const {
  if (const double* stored = std::get_if<double>(&value)) {
    return *stored;
  }
  if (const std::int64_t* stored = std::get_if<std::int64_t>(&value)) {
    return static_cast<double>(*stored);
  }
  return std::nullopt;
}

const std::string* DefaultsValue::stringValue() const { return std::get_if<std::string>(&value); }
const DefaultsData* DefaultsValue::dataValue() const { return std::get_if<DefaultsData>(&value); }
const DefaultsValue::Array* DefaultsValue::arrayValue() const { return std::get_if<Array>(&value); }
const DefaultsValue::Dictionary* DefaultsValue::dictionaryValue() const { return std::get_if<Dictionary>(&value); }

nlohmann::json DefaultsValue::toJson() const {
  nlohmann::json json = nlohmann::json::object();
  std::visit(
      [&](const auto& stored) {
        using Stored = std::decay_t<decltype(stored)>;
        if constexpr (std::is_same_v<Stored, bool>) {
          json[std::string(kBoolTag)] = stored;
        } else if constexpr (std::is_same_v<Stored, std::int64_t>) {
          json[std::string(kIntTag)] = stored;
        } else if constexpr (std::is_same_v<Stored, double>) {
          json[std::string(kDoubleTag)] = doubleJson(stored);
        } else if constexpr (std::is_same_v<Stored, std::string>) {
          writeFileName(json, kStringTag, stored);
        } else if constexpr (std::is_same_v<Stored, DefaultsData>) {
          json[std::string(kDataTag)] = base64Encode(stored.bytes);
        } else if constexpr (std::is_same_v<Stored, Array>) {
          nlohmann::json items = nlohmann::json::array();
          for (const DefaultsValue& item : stored) {
            items.push_back(item.toJson());
          }
          json[std::string(kArrayTag)] = std::move(items);
        } else {
          nlohmann::json entries = nlohmann::json::array();
          for (const auto& [key, item] : stored) {
            nlohmann::json entry = nlohmann::json::object();
            writeFileName(entry, "key", key);
            entry["value"] = item.toJson();
            entries.push_back(std::move(entry));
          }
          json[std::string(kDictionaryTag)] = std::move(entries);
        }
      },
      value);
  return json;
}

JsonResult<DefaultsValue> DefaultsValue::fromJson(const nlohmann::json& json) {
  JsonRecordReader object(json);
  if (object.failed()) {
    return std::unexpected(*object.error());
  }
  const std::optional<std::string> tag = tagOf(json);
  if (!tag) {
    return std::unexpected(malformedDefaultsValue());
  }
  auto decoded = decodeTagged(*tag, json.at(*tag), object);
  if (!decoded) {
    return std::unexpected(decoded.error().inside(*tag));
  }
  return decoded;
}

}  // namespace quorrel
