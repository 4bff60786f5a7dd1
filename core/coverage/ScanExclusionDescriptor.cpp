/*
 * Converts one exclusion descriptor to and from a JSON object of three keys, with the origin
 * stored as its raw name.
 */
#include "core/coverage/ScanExclusionDescriptor.h"


namespace quorrel {

nlohmann::ordered_json toJson(const ScanExclusionDescriptor& descriptor) {
  nlohmann::ordered_json json;
  json["code"] = descriptor.code;
  json["origin"] = rawValue(descriptor.origin);
  json["displayPattern"] = descriptor.displayPattern;
  return json;
}

// Stops at the first problem, checking the object itself, then code, origin and displayPattern, so
// with several bad keys only the earliest in that order is reported.
CoverageJsonResult<ScanExclusionDescriptor> decodeScanExclusionDescriptor(const nlohmann::json& json) {
  auto object = CoverageJsonObject::of(json);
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
  // The strings are moved out only now, when all three results are known to hold values.
  return ScanExclusionDescriptor{std::move(*code), *origin, std::move(*displayPattern)};
}

}  // namespace quorrel
