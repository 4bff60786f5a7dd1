/*
 * Turns the set of busy flags into a flat JSON object and back, with one boolean for each
 * computation under a key spelled like its field.
 */
#include "core/cliprotocol/QuorrelCLIViewerPipelineActivity.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

// Each inner pair starts with a string, so nlohmann/json builds an object from the list and not an
// array of arrays. Flags that are false are written too, since fromJson requires their keys.
nlohmann::json QuorrelCLIViewerPipelineActivity::toJson() const {
  return {{"treemap", treemap},
          {"sunburst", sunburst},
          {"columns", columns},
          {"leaderboard", leaderboard},
          {"heatmap", heatmap},
          {"fileKindStats", fileKindStats},
          {"ageSizeAnalysis", ageSizeAnalysis},
          {"fileKindConstituents", fileKindConstituents},
          {"investigation", investigation},
          {"growth", growth},
          {"deltaTreemap", deltaTreemap}};
}

JsonResult<QuorrelCLIViewerPipelineActivity> QuorrelCLIViewerPipelineActivity::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIViewerPipelineActivity activity{
      .treemap = fields.required<bool>("treemap"),
      .sunburst = fields.required<bool>("sunburst"),
      .columns = fields.required<bool>("columns"),
      .leaderboard = fields.required<bool>("leaderboard"),
      .heatmap = fields.required<bool>("heatmap"),
      .fileKindStats = fields.required<bool>("fileKindStats"),
      .ageSizeAnalysis = fields.required<bool>("ageSizeAnalysis"),
      .fileKindConstituents = fields.required<bool>("fileKindConstituents"),
      .investigation = fields.required<bool>("investigation"),
      .growth = fields.required<bool>("growth"),
      .deltaTreemap = fields.required<bool>("deltaTreemap"),
  };
  // One check covers the eleven reads above. If it fails, the partly filled activity is dropped
  // and the caller gets the reader's error instead.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return activity;
}

}  // namespace quorrel
