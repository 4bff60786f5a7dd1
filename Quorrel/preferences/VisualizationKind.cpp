/*
 * Supplies the picker's texts and symbol names for each visualisation, and the list of kinds to
 * offer. The text functions share one constant table indexed by the enum value. The list is built
 * afresh on each call from allVisualizationKinds, so its order comes from there.
 */
#include "Quorrel/preferences/VisualizationKind.h"

namespace quorrel {
namespace {

struct VisualizationKindLabels {
  std::string_view title;
  std::string_view symbolName;
  std::string_view pickerHelp;
};

// Rows must follow the declaration order of VisualizationKind: `leaderboard` has value 2 and so
// gets "Largest Files". A new kind needs its row at the matching position.
constexpr std::array<VisualizationKindLabels, 6> visualizationKindLabels{{
    {"Treemap", "square.grid.2x2", "Treemap — spot the biggest folders and files by area"},
    {"Sunburst", "circle.dashed", "Sunburst — see how folders branch into smaller files and folders"},
    {"Largest Files", "list.number", "Largest Files — find the biggest individual files first"},
    {"Columns", "rectangle.split.3x1.fill", "Columns — browse folders side by side"},
    {"Heatmap", "square.grid.3x3.fill", "Heatmap — compare file types by folder"},
    {"Growth", "chart.line.uptrend.xyaxis", "Growth — find what recently used much more disk space"},
}};

const VisualizationKindLabels& labelsOf(VisualizationKind kind) {
  // at() throws std::out_of_range for a value with no row instead of reading past the table.
  return visualizationKindLabels.at(static_cast<std::size_t>(kind));
}

}  // namespace

std::string_view visualizationTitle(VisualizationKind kind) { return labelsOf(kind).title; }
std::string_view visualizationSymbolName(VisualizationKind kind) { return labelsOf(kind).symbolName; }
std::string_view visualizationPickerHelp(VisualizationKind kind) { return labelsOf(kind).pickerHelp; }

std::vector<VisualizationKind> visualizationPickerCases(bool includeHeatmap) {
  std::vector<VisualizationKind> cases;
  for (const VisualizationKind kind : allVisualizationKinds) {
    // Without the heat map five kinds remain, and growth directly follows columns.
    if (kind != VisualizationKind::heatmap || includeHeatmap) {
      cases.push_back(kind);
    }
  }
  return cases;
}

}  // namespace quorrel
