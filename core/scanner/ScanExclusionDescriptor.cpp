/*
 * Writes an exclusion as three JSON fields and reads them back, all of them required. Decoding
 * stops at the first field that fails and returns its error, so no partly filled descriptor gets
 * out.
 */
#include "core/scanner/ScanExclusionDescriptor.h"

namespace quorrel {

nlohmann::ordered_json ScanExclusionDescriptor::toJson() const {
  // The ordered type keeps keys as inserted, so the output order is code, origin, displayPattern.
  nlohmann::ordered_json json;
  json["code"] = code;
  json["origin"] = rawValue(origin);
  json["displayPattern"] = displayPattern;
  return json;
}

JsonResult<ScanExclusionDescriptor> ScanExclusionDescriptor::fromJson(const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto code = object->required("code", decodeJsonString);
  if (!code) {
    return std::unexpected(code.error());
  }
  auto origin = object->required("origin", decodeJsonRawValue<ScanExclusionOrigin>);
  if (!origin) {
    return std::unexpected(origin.error());
  }
  auto displayPattern = object->required("displayPattern", decodeJsonString);
  if (!displayPattern) {
    return std::unexpected(displayPattern.error());
  }
  // Values are matched by position, and both strings come from the same decoder, so this order has
  // to follow the type's own.
  return ScanExclusionDescriptor{std::move(*code), *origin, std::move(*displayPattern)};
}

}  // namespace quorrel
