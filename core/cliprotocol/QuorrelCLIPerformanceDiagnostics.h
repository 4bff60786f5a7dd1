#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIVisualizationDiagnostics.h"
#include "core/volume/records/VolumePipelineDiagnostics.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// How one root's publication pipeline and, when a viewer is open, its viewer are doing.
struct QuorrelCLIPerformanceDiagnostics {
  VolumePipelineDiagnostics pipeline;
  std::optional<QuorrelCLIVisualizationDiagnostics> visualization;  // only with an open viewer

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIPerformanceDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIPerformanceDiagnostics&, const QuorrelCLIPerformanceDiagnostics&) = default;
};

}  // namespace quorrel
