/*
 * Writes a match as one flat JSON object, reads it back, and makes an owning record from a view.
 * Decoding goes field by field and stops at the first failure, so when several fields are bad, the
 * one read first is reported.
 */
#include "core/analysis/query/InvestigationMatch.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonReader.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

nlohmann::json InvestigationMatch::toJson() const {
  nlohmann::json object{
      {"nodeKind", rawValue(nodeKind)},
      {"sizeBytes", sizeBytes},
      {"modifiedAtUnixSeconds", modifiedAtUnixSeconds},
  };
  writeFileName(object, "path", path);
  writeFileName(object, "name", name);
  // With no extension the key is left out, not written as null.
  if (fileExtension) {
    object["fileExtension"] = *fileExtension;
  }
  return object;
}

std::expected<InvestigationMatch, JsonDecodeError> InvestigationMatch::fromJson(const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto path = readFileName(*object, "path");
  if (!path) {
    return std::unexpected(path.error());
  }
  auto name = readFileName(*object, "name");
  if (!name) {
    return std::unexpected(name.error());
  }
  auto kind = object->required("nodeKind", decodeJsonRawValue<NodeKind>);
  if (!kind) {
    return std::unexpected(kind.error());
  }
  // The result holds an optional of its own: a missing key is a success with no value, unlike the
  // required fields.
  auto extension = object->optional("fileExtension", decodeJsonString);
  if (!extension) {
    return std::unexpected(extension.error());
  }
  auto size = object->required("sizeBytes", decodeJsonInt64);
  if (!size) {
    return std::unexpected(size.error());
  }
  auto modified = object->required("modifiedAtUnixSeconds", decodeJsonNumber);
  if (!modified) {
    return std::unexpected(modified.error());
  }
  // Positional, so the arguments must stay in the order the record declares its fields.
  return InvestigationMatch{std::move(*path), std::move(*name), *kind, std::move(*extension), *size, *modified};
}

// Copies the path and name into strings of the record's own, so it does not depend on the text the
// view refers to.
InvestigationMatch InvestigationMatchView::record() const {
  std::optional<std::string> extension;
  if (fileExtension) {
    extension = lowercased(*fileExtension);
  }
  return InvestigationMatch{std::string(path),    std::string(name), nodeKind,
                            std::move(extension), sizeBytes,         modifiedAtUnixSeconds};
}

}  // namespace quorrel
