/*
 * Holds the visualization kinds to one set of wire names across the enum, the command line
 * protocol and the service that validates requests. It also fixes which kinds the picker offers
 * and in what order.
 */
#include "Quorrel/preferences/VisualizationKind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/cliservice/CLIViewerDiagnosticParameters.h"
#include "core/cliprotocol/QuorrelCLIVisualizationKinds.h"

namespace quorrel {
namespace {

TEST(VisualizationKindTest, EveryKindRoundTripsThroughItsWireNameAndNothingElseParses) {
  for (const VisualizationKind kind : allVisualizationKinds) {
    EXPECT_EQ(fromRawValue<VisualizationKind>(rawValue(kind)), kind) << rawValue(kind);
  }
  EXPECT_EQ(fromRawValue<VisualizationKind>("leaderboard"), VisualizationKind::leaderboard);
  EXPECT_EQ(visualizationTitle(VisualizationKind::leaderboard), "Largest Files");
  // Neither the title "Largest Files" nor a hyphenated form of it is a wire name; that kind parses
  // only as "leaderboard". The protocol's own list must refuse the same strings, so the two cannot
  // drift apart on them.
  for (const char* refused : {"Treemap", "Heatmap", "largest-files", "Largest Files", "", " treemap"}) {
    EXPECT_EQ(fromRawValue<VisualizationKind>(refused), std::nullopt) << '"' << refused << '"';
    EXPECT_FALSE(QuorrelCLIVisualizationKinds::isKnown(refused)) << '"' << refused << '"';
  }
}

TEST(VisualizationKindTest, ThePickerOffersTheHeatmapOnlyWithItsExperimentBetweenColumnsAndGrowth) {
  using enum VisualizationKind;
  // Vector equality includes order, so the heat map must slot in before growth without moving the
  // other kinds.
  EXPECT_EQ(visualizationPickerCases(false), (std::vector{treemap, sunburst, leaderboard, columns, growth}));
  EXPECT_EQ(visualizationPickerCases(true), (std::vector{treemap, sunburst, leaderboard, columns, heatmap, growth}));
}

TEST(VisualizationKindTest, TheServiceRefusesAnUnknownKindWithTheSharedCodeAndSentence) {
  QuorrelCLIRequest request;
  request.rootPath = "/data";
  request.viewerVisualization = "largest-files";
  const auto refused = CLIViewerDiagnosticParameters::make(request);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "invalid_visualization");
  // The sentence names heatmap whether or not the picker offers it, and clients see this exact
  // wording.
  EXPECT_EQ(refused.error().message,
            "viewerVisualization must be treemap, sunburst, leaderboard, columns, heatmap, or growth");
}

}  // namespace
}  // namespace quorrel
