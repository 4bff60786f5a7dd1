/*
 * Writes the endpoint descriptor as JSON and reads it back under the same keys. A port outside the
 * 16-bit range cannot be held by the field, whereas port 0 and a foreign version still decode and
 * are left to the caller, and the instance may be absent.
 */
#include "core/cliprotocol/QuorrelCLIEndpointDescriptor.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIEndpointDescriptor::toJson() const {
  nlohmann::json json;
  json["version"] = version;
  json["port"] = port;
  json["authorization"] = authorization;
  setRecordIfPresent(json, "instance", instance);
  return json;
}

JsonResult<QuorrelCLIEndpointDescriptor> QuorrelCLIEndpointDescriptor::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIEndpointDescriptor descriptor{
      .version = fields.required<std::int64_t>("version"),
      .port = fields.required<std::uint16_t>("port"),
      .authorization = fields.required<std::string>("authorization"),
      .instance = fields.optional<QuorrelCLIInstanceIdentity>("instance"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return descriptor;
}

}  // namespace quorrel
