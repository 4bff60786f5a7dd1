/*
 * Carries the pipeline record and the viewer record through JSON, each nested under its own member
 * and encoded by its own type.
 */
#include "core/cliprotocol/QuorrelCLIPerformanceDiagnostics.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIPerformanceDiagnostics::toJson() const {
  nlohmann::json json;
  json["pipeline"] = pipeline.toJson();
  setRecordIfPresent(json, "visualization", visualization);
  return json;
}

JsonResult<QuorrelCLIPerformanceDiagnostics> QuorrelCLIPerformanceDiagnostics::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The pipeline must be there, while a missing visualization is a valid state and not an error.
  QuorrelCLIPerformanceDiagnostics diagnostics{
      .pipeline = fields.required<VolumePipelineDiagnostics>("pipeline"),
      .visualization = fields.optional<QuorrelCLIVisualizationDiagnostics>("visualization"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return diagnostics;
}

}  // namespace quorrel
