#pragma once

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// Which of a viewer's derived-data computations had work in flight at one instant.
struct QuorrelCLIViewerPipelineActivity {
  bool treemap = false;
  bool sunburst = false;
  bool columns = false;  // the column (icicle) layout
  bool leaderboard = false;
  bool heatmap = false;
  bool fileKindStats = false;
  bool ageSizeAnalysis = false;
  bool fileKindConstituents = false;
  bool investigation = false;
  bool growth = false;
  bool deltaTreemap = false;

  // All eleven keys are required.
  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIViewerPipelineActivity> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIViewerPipelineActivity&, const QuorrelCLIViewerPipelineActivity&) = default;
};

}  // namespace quorrel
