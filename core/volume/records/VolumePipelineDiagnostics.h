#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/scanner/records/ScanEventBufferMetrics.h"
#include "core/volume/records/ScanEventBufferDiagnostics.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// A volume's scan-buffer record and presentation counters, carried in every presentation
// snapshot and in the command-line status of the volume.
struct VolumePipelineDiagnostics {
  std::optional<ScanEventBufferMetrics> scanBuffer;             // the metrics of scanBufferContext
  std::optional<ScanEventBufferDiagnostics> scanBufferContext;  // absent before any recorded scan
  std::uint64_t presentationRevision = 0;
  std::int64_t presentationSubscriberCount = 0;
  std::uint64_t presentationDroppedWakeCount = 0;  // notifications displaced before they were taken

  // The report of a volume whose buffer record is `scanBufferContext`.
  static VolumePipelineDiagnostics make(std::optional<ScanEventBufferDiagnostics> scanBufferContext,
                                        std::uint64_t presentationRevision, std::int64_t presentationSubscriberCount,
                                        std::uint64_t presentationDroppedWakeCount);

  // Nothing recorded and every counter 0: what the app shows before its first snapshot.
  static const VolumePipelineDiagnostics& empty();

  // One object keyed by the field names; absent records left out.
  nlohmann::json toJson() const;
  // The three counters are required; the two records may be missing or null.
  static JsonResult<VolumePipelineDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const VolumePipelineDiagnostics&, const VolumePipelineDiagnostics&) = default;
};

}  // namespace quorrel
