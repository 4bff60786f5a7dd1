#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIViewerPresentationDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIViewerPublicationState.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// A viewer's redraw timings and the publication state of its selected visualisation. Durations
// are milliseconds.
struct QuorrelCLIVisualizationDiagnostics {
  std::optional<std::string> activeKind;  // the kind being redrawn, if any
  std::optional<double> activeElapsedMilliseconds;
  std::optional<std::string> lastKind;
  std::optional<double> lastDurationMilliseconds;
  std::vector<double> recentDurationMilliseconds;  // the samples the adaptive Watch cadence uses
  std::int64_t requiredSampleCount = 0;
  double effectiveUpdateIntervalMilliseconds = 0;
  bool heavyRefreshPending = false;
  std::optional<QuorrelCLIViewerPresentationDiagnostics> presentation;
  std::optional<std::string> selectedKind;
  std::optional<std::string> publishedKind;
  std::optional<std::uint64_t> publishedVersion;
  std::optional<QuorrelCLIViewerPublicationState> publicationState;
  std::optional<std::string> publicationMessage;
  std::optional<bool> backgroundVisualizationWarmupPending;
  std::optional<bool> measurementQuiescent;

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIVisualizationDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIVisualizationDiagnostics&, const QuorrelCLIVisualizationDiagnostics&) = default;
};

}  // namespace quorrel
