/*
 * Builds a volume's diagnostics record and carries it to JSON and back. The factory derives the
 * metrics from the context so that the two agree, whereas the JSON reader takes them from separate
 * keys and does not check one against the other.
 */
#include "core/volume/records/VolumePipelineDiagnostics.h"

#include <utility>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

VolumePipelineDiagnostics VolumePipelineDiagnostics::make(std::optional<ScanEventBufferDiagnostics> scanBufferContext,
                                                          std::uint64_t presentationRevision,
                                                          std::int64_t presentationSubscriberCount,
                                                          std::uint64_t presentationDroppedWakeCount) {
  // Copied before the context is moved into the result below; without a context the metrics stay
  // absent too.
  std::optional<ScanEventBufferMetrics> scanBuffer;
  if (scanBufferContext) {
    scanBuffer = scanBufferContext->metrics;
  }
  // Filled by position: the revision and the dropped-wake count share a type, so swapping them
  // would still compile.
  return {std::move(scanBuffer), std::move(scanBufferContext), presentationRevision, presentationSubscriberCount,
          presentationDroppedWakeCount};
}

const VolumePipelineDiagnostics& VolumePipelineDiagnostics::empty() {
  // Built once, on the first call, even if threads race for it; callers share this one object.
  static const VolumePipelineDiagnostics kEmpty;
  return kEmpty;
}

nlohmann::json VolumePipelineDiagnostics::toJson() const {
  nlohmann::json json{
      {"presentationRevision", presentationRevision},
      {"presentationSubscriberCount", presentationSubscriberCount},
      {"presentationDroppedWakeCount", presentationDroppedWakeCount},
  };
  if (scanBuffer) {
    json["scanBuffer"] = scanBuffer->toJson();
  }
  if (scanBufferContext) {
    json["scanBufferContext"] = scanBufferContext->toJson();
  }
  return json;
}

JsonResult<VolumePipelineDiagnostics> VolumePipelineDiagnostics::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Braced initialisers run in order, so the keys are read in field order, and failure is tested
  // once after all five reads.
  VolumePipelineDiagnostics diagnostics{
      .scanBuffer = fields.optional<ScanEventBufferMetrics>("scanBuffer"),
      .scanBufferContext = fields.optional<ScanEventBufferDiagnostics>("scanBufferContext"),
      .presentationRevision = fields.required<std::uint64_t>("presentationRevision"),
      .presentationSubscriberCount = fields.required<std::int64_t>("presentationSubscriberCount"),
      .presentationDroppedWakeCount = fields.required<std::uint64_t>("presentationDroppedWakeCount"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return diagnostics;
}

}  // namespace quorrel
