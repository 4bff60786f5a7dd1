#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/scanner/records/ScanEventBufferMetrics.h"
#include "core/volume/records/ScanEventBufferDiagnosticKind.h"
#include "core/volume/records/ScanEventBufferDiagnosticState.h"
#include "platform/json/JsonReader.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// How the event buffer of a volume's running scan, or of its last one, is doing.
struct ScanEventBufferDiagnostics {
  Uuid identifier;               // made when the scan's record began
  std::uint64_t generation = 0;  // 1 for the volume's first record, one more for each later one
  ScanEventBufferDiagnosticKind kind = ScanEventBufferDiagnosticKind::initial;
  ScanEventBufferDiagnosticState state = ScanEventBufferDiagnosticState::active;
  double scanAgeSeconds = 0;       // since the scan began (running), or how long it ran (ended)
  double sampleAgeSeconds = 0;     // how old the metrics were now (running) or when it ended
  double stalenessAgeSeconds = 0;  // 0 while running; since the scan ended otherwise
  bool isStale = false;            // the scan has ended
  ScanEventBufferMetrics metrics;  // for an ended scan, nothing is queued or waiting

  // One object keyed by the field names, the identifier in its hyphenated form.
  nlohmann::json toJson() const;
  // All nine keys are required; a kind or state outside their raw values is unknownRawValue.
  static JsonResult<ScanEventBufferDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanEventBufferDiagnostics&, const ScanEventBufferDiagnostics&) = default;
};

}  // namespace quorrel
