/*
 * Moves a developer's snapshot of one scan root to and from JSON, key by key. Nested samples,
 * viewer data and control results are handed to their own record types, and this code only places
 * them under their keys. The struct, toJson() and fromJson() list the same sixteen fields and have
 * to be changed together.
 */
#include "core/cliprotocol/QuorrelCLIExactRootDeveloperDiagnostics.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIExactRootDeveloperDiagnostics::toJson() const {
  nlohmann::json json;
  json["capturedAtUnixSeconds"] = capturedAtUnixSeconds;
  // The phase is an enum sent by its raw name, hence a different helper from the plain optional
  // values around it.
  setRawValueIfPresent(json, "runtimeSamplePhase", runtimeSamplePhase);
  setIfPresent(json, "runtimePresentAfterOperation", runtimePresentAfterOperation);
  // Written in the file-name form because a path may hold bytes that are not valid UTF-8;
  // fromJson() must read it with fileName() to get the same bytes back.
  writeFileName(json, "exactRootPath", exactRootPath);
  setRecordIfPresent(json, "currentTimelineSample", currentTimelineSample);
  json["actorInstanceID"] = actorInstanceID.text();
  json["scanGeneration"] = scanGeneration;
  json["publishedVersion"] = publishedVersion;
  // Sent as its own flag beside the optional viewer record, and fromJson() does not derive one
  // from the other.
  json["viewerPresent"] = viewerPresent;
  setRecordIfPresent(json, "viewer", viewer);
  setIfPresent(json, "processPhysicalFootprintBytes", processPhysicalFootprintBytes);
  json["installedPhysicalMemoryBytes"] = installedPhysicalMemoryBytes;
  json["processMemoryMeasurement"] = processMemoryMeasurement;
  json["automaticCompletedScanReleaseEnabled"] = automaticCompletedScanReleaseEnabled;
  json["maximumRetainedClosedScans"] = maximumRetainedClosedScans;
  setRecordIfPresent(json, "control", control);
  return json;
}

JsonResult<QuorrelCLIExactRootDeveloperDiagnostics> QuorrelCLIExactRootDeveloperDiagnostics::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Designated initializers must follow the order in which the struct declares its fields, so a
  // new field goes at the same place in both.
  QuorrelCLIExactRootDeveloperDiagnostics diagnostics{
      .capturedAtUnixSeconds = fields.required<double>("capturedAtUnixSeconds"),
      .runtimeSamplePhase = fields.optional<QuorrelCLIDiagnosticSamplePhase>("runtimeSamplePhase"),
      .runtimePresentAfterOperation = fields.optional<bool>("runtimePresentAfterOperation"),
      .exactRootPath = fields.fileName("exactRootPath"),
      .currentTimelineSample = fields.optional<QuorrelCLITimelineSampleDiagnostics>("currentTimelineSample"),
      .actorInstanceID = fields.required<Uuid>("actorInstanceID"),
      .scanGeneration = fields.required<std::uint64_t>("scanGeneration"),
      .publishedVersion = fields.required<std::uint64_t>("publishedVersion"),
      .viewerPresent = fields.required<bool>("viewerPresent"),
      .viewer = fields.optional<QuorrelCLIVisualizationDiagnostics>("viewer"),
      .processPhysicalFootprintBytes = fields.optional<std::uint64_t>("processPhysicalFootprintBytes"),
      .installedPhysicalMemoryBytes = fields.required<std::uint64_t>("installedPhysicalMemoryBytes"),
      .processMemoryMeasurement = fields.required<std::string>("processMemoryMeasurement"),
      .automaticCompletedScanReleaseEnabled = fields.required<bool>("automaticCompletedScanReleaseEnabled"),
      .maximumRetainedClosedScans = fields.required<std::int64_t>("maximumRetainedClosedScans"),
      .control = fields.optional<QuorrelCLIViewerControlDiagnostics>("control"),
  };
  // Reached after all the reads, so a failure in any of them, nested records included, discards
  // the whole snapshot instead of returning part of it.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return diagnostics;
}

}  // namespace quorrel
