/*
 * Writes and reads one exclusion rule, with its origin as a raw name. The pattern goes through the
 * file-name helpers in both directions; changing only one side would break the round trip.
 */
#include "core/coverage/records/ScanExclusionDescriptor.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::ordered_json ScanExclusionDescriptor::toJson() const {
  nlohmann::ordered_json json;
  json["code"] = code;
  json["origin"] = rawValue(origin);
  writeFileName(json, "displayPattern", displayPattern);
  return json;
}

JsonResult<ScanExclusionDescriptor> ScanExclusionDescriptor::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanExclusionDescriptor descriptor{fields.required<std::string>("code"), fields.required<ScanExclusionOrigin>("origin"),
                                     fields.fileName("displayPattern")};
  // One check covers the three reads, so a partly read descriptor is never returned.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return descriptor;
}

}  // namespace quorrel
