/*
 * Reads file names back from their JSON form, in which a sibling key may hold a name's exact bytes
 * in base64. When the sibling is present its bytes win; otherwise the plain string is the name.
 * The readers look up both parts and pass the sibling through exactBytesOf to
 * fileNameFromJsonForm, which does the decoding.
 */
#include "platform/json/FileNameJson.h"

#include <fmt/format.h>

#include "platform/format/DecimalInteger.h"

namespace quorrel {
namespace {

JsonDecodeError failure(JsonDecodeErrorCode code, std::string keyPath) {
  return JsonDecodeError{code, std::move(keyPath), {}, {}};
}

JsonResult<std::string> exactBytesOf(const nlohmann::json& value, const std::string& keyPath) {
  if (!value.is_string()) {
    return std::unexpected(failure(JsonDecodeErrorCode::wrongType, keyPath));
  }
  auto bytes = fileNameFromJsonForm({}, value.get_ref<const std::string&>());
  // The decoding error comes back without a key path, so a new one is built that names the sibling
  // key.
  if (!bytes) {
    return std::unexpected(failure(JsonDecodeErrorCode::malformedText, keyPath));
  }
  return bytes;
}

}  // namespace

std::string fileNameBytesKey(std::string_view key) { return fmt::format("{}Base64", key); }

JsonResult<std::string> fileNameFromJsonForm(std::string display, const std::optional<std::string>& exactBytes) {
  if (!exactBytes) {
    return display;
  }
  auto bytes = base64Decode(*exactBytes);
  if (!bytes) {
    return std::unexpected(failure(JsonDecodeErrorCode::malformedText, {}));
  }
  return std::move(*bytes);
}

JsonResult<std::string> readFileName(const JsonObjectReader& object, std::string_view key) {
  auto display = object.required(key, decodeJsonString);
  if (!display) {
    return display;
  }
  const std::string bytesKey = fileNameBytesKey(key);
  // The display form must be present and a string even when the bytes replace it; the two are not
  // compared.
  if (const nlohmann::json* bytes = object.find(bytesKey)) {
    return exactBytesOf(*bytes, bytesKey);
  }
  return display;
}

JsonResult<std::optional<std::string>> readOptionalFileName(const JsonObjectReader& object, std::string_view key) {
  // A bytes key standing without `key` is not looked at: the answer is nullopt, not an error.
  if (object.find(key) == nullptr) {
    return std::nullopt;
  }
  auto name = readFileName(object, key);
  if (!name) {
    return std::unexpected(name.error());
  }
  return std::optional(std::move(*name));
}

JsonResult<std::vector<std::string>> readFileNames(const JsonObjectReader& object, std::string_view key) {
  auto names = object.required(key, [](const nlohmann::json& array) { return decodeJsonArray(array, decodeJsonString); });
  if (!names) {
    return names;
  }
  const std::string bytesKey = fileNameBytesKey(key);
  const nlohmann::json* exact = object.find(bytesKey);
  if (exact == nullptr) {
    return names;
  }
  if (!exact->is_object()) {
    return std::unexpected(failure(JsonDecodeErrorCode::wrongType, bytesKey));
  }
  for (const auto& [position, value] : exact->items()) {
    const std::string keyPath = fmt::format("{}.{}", bytesKey, position);
    const auto index = parseUnsignedDecimal(position);
    // Each element has just one accepted spelling of its position: with two names, "1" is taken,
    // "2" is past the end, and "01" differs from the "1" that std::to_string writes.
    if (!index || *index >= names->size() || position != std::to_string(*index)) {
      return std::unexpected(failure(JsonDecodeErrorCode::malformedText, keyPath));
    }
    auto bytes = exactBytesOf(value, keyPath);
    if (!bytes) {
      return std::unexpected(bytes.error());
    }
    (*names)[*index] = std::move(*bytes);
  }
  return names;
}

}  // namespace quorrel
