/*
 * Writes the analytics totals as a JSON object and reads them back under the same keys.
 * Enumerations travel as names, and the four optional values leave their key out when they are
 * empty. Decoding looks at the values one by one and does not compare them with each other.
 */
#include "core/cliprotocol/QuorrelCLIAnalyticsSnapshot.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIAnalyticsSnapshot::toJson() const {
  nlohmann::json json;
  json["enabled"] = enabled;
  json["configurationState"] = rawValue(configurationState);
  // An empty environment omits the key, which differs from the environment named "unconfigured";
  // the two stay distinct after a round trip.
  setRawValueIfPresent(json, "environment", environment);
  json["pendingCount"] = pendingCount;
  json["pendingBytes"] = pendingBytes;
  json["recentlySentCount"] = recentlySentCount;
  json["recentlySentBytes"] = recentlySentBytes;
  setIfPresent(json, "oldestPendingTimestamp", oldestPendingTimestamp);
  setIfPresent(json, "lastAcceptedTimestamp", lastAcceptedTimestamp);
  setIfPresent(json, "destinationHostname", destinationHostname);
  return json;
}

JsonResult<QuorrelCLIAnalyticsSnapshot> QuorrelCLIAnalyticsSnapshot::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The initializers run in the order written, which must follow the order of the struct's
  // members. A missing optional key gives an empty optional, while a missing required key makes
  // the decode fail below.
  QuorrelCLIAnalyticsSnapshot snapshot{
      .enabled = fields.required<bool>("enabled"),
      .configurationState = fields.required<QuorrelCLIAnalyticsConfigurationState>("configurationState"),
      .environment = fields.optional<QuorrelCLIAnalyticsEnvironment>("environment"),
      .pendingCount = fields.required<std::int64_t>("pendingCount"),
      .pendingBytes = fields.required<std::int64_t>("pendingBytes"),
      .recentlySentCount = fields.required<std::int64_t>("recentlySentCount"),
      .recentlySentBytes = fields.required<std::int64_t>("recentlySentBytes"),
      .oldestPendingTimestamp = fields.optional<std::string>("oldestPendingTimestamp"),
      .lastAcceptedTimestamp = fields.optional<std::string>("lastAcceptedTimestamp"),
      .destinationHostname = fields.optional<std::string>("destinationHostname"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return snapshot;
}

}  // namespace quorrel
