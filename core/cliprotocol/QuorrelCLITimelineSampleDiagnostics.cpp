/*
 * Carries one memory measurement to JSON and back. The schema version and identifier travel as
 * ordinary fields, filled from the struct's defaults unless the caller sets others, and the
 * remaining keys hold the figures themselves.
 */
#include "core/cliprotocol/QuorrelCLITimelineSampleDiagnostics.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLITimelineSampleDiagnostics::toJson() const {
  nlohmann::json json;
  json["schemaVersion"] = schemaVersion;
  json["modelIdentifier"] = modelIdentifier;
  json["recordedAtUnixSeconds"] = recordedAtUnixSeconds;
  json["processPhysicalFootprintBytes"] = processPhysicalFootprintBytes;
  json["processMemoryMeasurement"] = processMemoryMeasurement;
  // Left out when the total is not known, so a reader can tell an unknown total from a figure of
  // 0.
  setIfPresent(json, "totalSystemBytes", totalSystemBytes);
  return json;
}

JsonResult<QuorrelCLITimelineSampleDiagnostics> QuorrelCLITimelineSampleDiagnostics::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The version and identifier are read as they stand and not compared with the struct's
  // constants, so a sample reads back with the values it was written with.
  QuorrelCLITimelineSampleDiagnostics sample{
      .schemaVersion = fields.required<std::int64_t>("schemaVersion"),
      .modelIdentifier = fields.required<std::string>("modelIdentifier"),
      .recordedAtUnixSeconds = fields.required<double>("recordedAtUnixSeconds"),
      .processPhysicalFootprintBytes = fields.required<std::uint64_t>("processPhysicalFootprintBytes"),
      .processMemoryMeasurement = fields.required<std::string>("processMemoryMeasurement"),
      .totalSystemBytes = fields.optional<std::uint64_t>("totalSystemBytes"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return sample;
}

}  // namespace quorrel
