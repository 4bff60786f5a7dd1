/*
 * Writes event-buffer diagnostics as a JSON object and reads them back, with the same nine keys on
 * both sides.
 */
#include "core/volume/records/ScanEventBufferDiagnostics.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json ScanEventBufferDiagnostics::toJson() const {
  // fromJson requires these exact keys, so a key renamed here alone would make the output
  // unreadable to it.
  return {
      {"identifier", identifier.text()},
      {"generation", generation},
      {"kind", rawValue(kind)},
      {"state", rawValue(state)},
      {"scanAgeSeconds", scanAgeSeconds},
      {"sampleAgeSeconds", sampleAgeSeconds},
      {"stalenessAgeSeconds", stalenessAgeSeconds},
      {"isStale", isStale},
      {"metrics", metrics.toJson()},
  };
}

JsonResult<ScanEventBufferDiagnostics> ScanEventBufferDiagnostics::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanEventBufferDiagnostics diagnostics{
      .identifier = fields.required<Uuid>("identifier"),
      .generation = fields.required<std::uint64_t>("generation"),
      .kind = fields.required<ScanEventBufferDiagnosticKind>("kind"),
      .state = fields.required<ScanEventBufferDiagnosticState>("state"),
      .scanAgeSeconds = fields.required<double>("scanAgeSeconds"),
      .sampleAgeSeconds = fields.required<double>("sampleAgeSeconds"),
      .stalenessAgeSeconds = fields.required<double>("stalenessAgeSeconds"),
      .isStale = fields.required<bool>("isStale"),
      .metrics = fields.required<ScanEventBufferMetrics>("metrics"),
  };
  // One check after the nine reads covers them all; on failure the reader's error is returned and
  // the record built above is dropped.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return diagnostics;
}

}  // namespace quorrel
