/*
 * Looks up keys in one JSON object and decodes file names from it. Each lookup goes through
 * find(), which answers null once an error is held, so a failure ends the later steps too. A file
 * name has its display text under the key and, optionally, base64 bytes under a companion key,
 * which then replace that text.
 */
#include "platform/json/JsonRecordReader.h"

#include <fmt/format.h>

#include "platform/format/Base64.h"
#include "platform/format/DecimalInteger.h"
#include "platform/json/FileNameJson.h"

namespace quorrel {
namespace {

JsonDecodeError failure(JsonDecodeErrorCode code, std::string keyPath) {
  return JsonDecodeError{code, std::move(keyPath), {}, {}};
}

}  // namespace

JsonRecordReader::JsonRecordReader(const nlohmann::json& json) {
  if (json.is_object()) {
    object_ = &json;
  } else {
    fail(failure(JsonDecodeErrorCode::wrongType, {}));
  }
}

std::string JsonRecordReader::fileName(std::string_view key) { return readFileName(key).value_or(std::string()); }

std::optional<std::string> JsonRecordReader::optionalFileName(std::string_view key) {
  // Only the display key decides absence: when it is missing, the companion bytes key is not
  // looked at.
  return find(key) == nullptr ? std::nullopt : readFileName(key);
}

std::vector<std::string> JsonRecordReader::fileNames(std::string_view key) {
  std::optional<std::vector<std::string>> names = read<std::vector<std::string>>(key);
  const std::string bytesKey = fileNameBytesKey(key);
  const nlohmann::json* exact = find(bytesKey);
  if (!names || exact == nullptr) {
    return std::move(names).value_or(std::vector<std::string>());
  }
  if (!exact->is_object()) {
    fail(failure(JsonDecodeErrorCode::wrongType, bytesKey));
    return {};
  }
  for (const auto& [position, value] : exact->items()) {
    const std::string keyPath = fmt::format("{}.{}", bytesKey, position);
    const auto index = parseUnsignedDecimal(position);
    // The position must be an index inside the list, in its plain decimal form. With three names,
    // "2" replaces the last one and "3" is out of range; "02" is refused even if it parses, since
    // 2 writes back as "2". One bad position discards the whole list.
    if (!index || *index >= names->size() || position != std::to_string(*index)) {
      fail(failure(JsonDecodeErrorCode::malformedText, keyPath));
      return {};
    }
    std::optional<std::string> bytes = exactBytes(value, keyPath);
    if (!bytes) {
      return {};
    }
    (*names)[*index] = std::move(*bytes);
  }
  return std::move(*names);
}

const nlohmann::json* JsonRecordReader::find(std::string_view key) const {
  // This test also guards the lookup below: a reader built from a non-object holds an error and a
  // null object_.
  if (failed()) {
    return nullptr;
  }
  const auto found = object_->find(key);
  if (found == object_->end() || found->is_null()) {
    return nullptr;
  }
  return &*found;
}

void JsonRecordReader::fail(JsonDecodeError error) {
  if (!failed()) {
    error_ = std::move(error);
  }
}

std::optional<std::string> JsonRecordReader::readFileName(std::string_view key) {
  std::optional<std::string> display = read<std::string>(key);
  const std::string bytesKey = fileNameBytesKey(key);
  const nlohmann::json* bytes = find(bytesKey);
  if (!display || bytes == nullptr) {
    return display;
  }
  return exactBytes(*bytes, bytesKey);
}

std::optional<std::string> JsonRecordReader::exactBytes(const nlohmann::json& value, const std::string& keyPath) {
  if (!value.is_string()) {
    fail(failure(JsonDecodeErrorCode::wrongType, keyPath));
    return std::nullopt;
  }
  std::optional<std::string> bytes = base64Decode(value.get_ref<const std::string&>());
  if (!bytes) {
    fail(failure(JsonDecodeErrorCode::malformedText, keyPath));
  }
  return bytes;
}

}  // namespace quorrel
