/*
 * Converts a memory estimate to JSON and back as a small tree: plain figures at the top, an array
 * of component records, and one nested record of busy flags. Writing hands each nested part to its
 * own toJson. Reading goes through one field reader for the whole object, which is asked for
 * failure once, after the last field. The keys on the two sides have to match by hand, as nothing
 * else ties them together.
 */
#include "core/cliprotocol/QuorrelCLIViewerPresentationDiagnostics.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIViewerPresentationDiagnostics::toJson() const {
  nlohmann::json json;
  json["capturedAtUnixSeconds"] = capturedAtUnixSeconds;
  json["modelIdentifier"] = modelIdentifier;
  json["schemaVersion"] = schemaVersion;
  json["payloadRevision"] = payloadRevision;
  json["estimatedRetainedBytes"] = estimatedRetainedBytes;
  setIfPresent(json, "logicalStringUTF8Bytes", logicalStringUTF8Bytes);
  setIfPresent(json, "sharedCoreStringUTF8Bytes", sharedCoreStringUTF8Bytes);
  json["exactKnownBitmapBackingBytes"] = exactKnownBitmapBackingBytes;
  json["excludesCoreSnapshotTree"] = excludesCoreSnapshotTree;
  json["isPartialEstimate"] = isPartialEstimate;
  // The array is created before the loop because an estimate without components would never reach
  // push_back, and the key would then be missing, although fromJson requires it.
  json["components"] = nlohmann::json::array();
  for (const QuorrelCLIViewerPresentationComponent& component : components) {
    json["components"].push_back(component.toJson());
  }
  json["unestimated"] = unestimated;
  json["pipeline"] = pipeline.toJson();
  return json;
}

JsonResult<QuorrelCLIViewerPresentationDiagnostics> QuorrelCLIViewerPresentationDiagnostics::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The two string totals are the only optional reads. A field left out of this list would still
  // compile and silently keep its default from the struct, such as true for isPartialEstimate.
  QuorrelCLIViewerPresentationDiagnostics diagnostics{
      .capturedAtUnixSeconds = fields.required<double>("capturedAtUnixSeconds"),
      .modelIdentifier = fields.required<std::string>("modelIdentifier"),
      .schemaVersion = fields.required<std::int64_t>("schemaVersion"),
      .payloadRevision = fields.required<std::uint64_t>("payloadRevision"),
      .estimatedRetainedBytes = fields.required<std::uint64_t>("estimatedRetainedBytes"),
      .logicalStringUTF8Bytes = fields.optional<std::uint64_t>("logicalStringUTF8Bytes"),
      .sharedCoreStringUTF8Bytes = fields.optional<std::uint64_t>("sharedCoreStringUTF8Bytes"),
      .exactKnownBitmapBackingBytes = fields.required<std::uint64_t>("exactKnownBitmapBackingBytes"),
      .excludesCoreSnapshotTree = fields.required<bool>("excludesCoreSnapshotTree"),
      .isPartialEstimate = fields.required<bool>("isPartialEstimate"),
      .components = fields.required<std::vector<QuorrelCLIViewerPresentationComponent>>("components"),
      .unestimated = fields.required<std::vector<std::string>>("unestimated"),
      .pipeline = fields.required<QuorrelCLIViewerPipelineActivity>("pipeline"),
  };
  // This must stay ahead of the return, since the values read above are only meaningful when no
  // read has failed.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return diagnostics;
}

}  // namespace quorrel
