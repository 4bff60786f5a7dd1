/*
 * Writes one spooled analytics event as a JSON object and reads it back. The accepted timestamp is
 * the one key that may be missing; timestamps stay plain text and are not parsed here.
 */
#include "core/cliprotocol/QuorrelCLIAnalyticsRecord.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIAnalyticsRecord::toJson() const {
  nlohmann::json json;
  json["state"] = rawValue(state);
  json["eventName"] = eventName;
  json["createdTimestamp"] = createdTimestamp;
  setIfPresent(json, "acceptedTimestamp", acceptedTimestamp);
  json["byteSize"] = byteSize;
  json["retryCount"] = retryCount;
  // Stored as a JSON string, not as a nested object, so the event text comes back unchanged:
  // {"a":1} is written with its quotes escaped.
  json["rawJSON"] = rawJSON;
  return json;
}

JsonResult<QuorrelCLIAnalyticsRecord> QuorrelCLIAnalyticsRecord::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIAnalyticsRecord record{
      .state = fields.required<QuorrelCLIAnalyticsRecordState>("state"),
      .eventName = fields.required<std::string>("eventName"),
      .createdTimestamp = fields.required<std::string>("createdTimestamp"),
      .acceptedTimestamp = fields.optional<std::string>("acceptedTimestamp"),
      .byteSize = fields.required<std::int64_t>("byteSize"),
      .retryCount = fields.required<std::int64_t>("retryCount"),
      .rawJSON = fields.required<std::string>("rawJSON"),
  };
  // One check after the reads covers the whole record, so a partly filled one is not returned.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return record;
}

}  // namespace quorrel
