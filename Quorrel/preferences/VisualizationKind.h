#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/cliprotocol/QuorrelCLIVisualizationKinds.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a viewer window's content shows. There is no icicle kind: the viewer never selects it.
// Declaration order is the picker's order.
enum class VisualizationKind { treemap, sunburst, leaderboard, columns, heatmap, growth };

template <>
struct RawValueNames<VisualizationKind> {
  static constexpr std::array<std::string_view, 6> names = QuorrelCLIVisualizationKinds::rawValues;
};

inline constexpr std::array<VisualizationKind, 6> allVisualizationKinds{
    VisualizationKind::treemap, VisualizationKind::sunburst, VisualizationKind::leaderboard,
    VisualizationKind::columns, VisualizationKind::heatmap,  VisualizationKind::growth};

// The picker's labels: the largest-files view is "leaderboard" on the wire, "Largest Files" here.
std::string_view visualizationTitle(VisualizationKind kind);
std::string_view visualizationSymbolName(VisualizationKind kind);
std::string_view visualizationPickerHelp(VisualizationKind kind);

// What the picker offers: every kind in order, the heat map only while its experiment is on.
std::vector<VisualizationKind> visualizationPickerCases(bool includeHeatmap);

}  // namespace quorrel
