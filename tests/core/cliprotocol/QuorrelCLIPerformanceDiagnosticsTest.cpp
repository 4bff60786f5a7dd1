/*
 * Checks how pipeline and viewer performance figures are written to JSON and read back.
 * busyViewer() fills in a viewer that is still computing, while the idle case starts from default
 * values, so between them they cover present and absent optional fields. diagnosticsWire() puts
 * the output through text before the assertions and the decoder see it. The last test breaks
 * single values of the busy record at several depths and expects the outer decoder to report the
 * matching code.
 */
#include <gtest/gtest.h>

#include "core/cliprotocol/QuorrelCLIPerformanceDiagnostics.h"
#include "platform/json/JsonText.h"
#include "tests/core/cliprotocol/JsonEditRefusals.h"

namespace quorrel {
namespace {

// The parse result is dereferenced unchecked, so this is meant for JSON that is known to produce
// parseable text.
nlohmann::json diagnosticsWire(const nlohmann::json& json) { return *parseJson(jsonText(json)); }

QuorrelCLIVisualizationDiagnostics busyViewer() {
  QuorrelCLIVisualizationDiagnostics viewer;
  viewer.activeKind = "treemap";
  viewer.activeElapsedMilliseconds = 12.5;
  viewer.lastKind = "sunburst";
  viewer.lastDurationMilliseconds = 40.25;
  // 40.25 and the other fractions in this fixture are sums of powers of two, so the doubles can be
  // compared exactly after the trip through text.
  viewer.recentDurationMilliseconds = {30, 40.25};
  viewer.requiredSampleCount = 5;
  viewer.effectiveUpdateIntervalMilliseconds = 1000;
  viewer.heavyRefreshPending = true;
  // The retained size is 2^64 - 1. It comes back unchanged only if it is written and read as an
  // unsigned integer, since a double would round it to 2^64.
  viewer.presentation = QuorrelCLIViewerPresentationDiagnostics{
      .capturedAtUnixSeconds = 1'700'000'000.5,
      .modelIdentifier = "quorrel.viewer-presentation-retained.v2",
      .schemaVersion = 1,
      .payloadRevision = 3,
      .estimatedRetainedBytes = 18'446'744'073'709'551'615ULL,  // the largest unsigned value survives
      .logicalStringUTF8Bytes = 100,
      .sharedCoreStringUTF8Bytes = 50,
      .exactKnownBitmapBackingBytes = 4096,
      .excludesCoreSnapshotTree = true,
      .isPartialEstimate = true,
      .components = {{"treemap_leaves", 1, 200, 100, 50, 0, 6400, {"value_stride", "logical_utf8"}}},
      .unestimated = {"allocator_overhead"},
      .pipeline = {.treemap = true, .deltaTreemap = true},
  };
  viewer.selectedKind = "treemap";
  viewer.publishedKind = "treemap";
  viewer.publishedVersion = 9;
  viewer.publicationState = QuorrelCLIViewerPublicationState::inFlight;
  viewer.publicationMessage = "Still computing.";
  viewer.backgroundVisualizationWarmupPending = false;
  viewer.measurementQuiescent = false;
  return viewer;
}

TEST(QuorrelCLIPerformanceDiagnostics, RoundTripsWithAndWithoutAViewer) {
  const QuorrelCLIPerformanceDiagnostics withViewer{VolumePipelineDiagnostics::empty(), busyViewer()};
  const auto json = diagnosticsWire(withViewer.toJson());
  EXPECT_EQ(json["visualization"]["publicationState"], "in_flight");
  // The fixture turns on just two pipeline flags, but the object has 11 entries, so flags left at
  // their default are written too.
  EXPECT_EQ(json["visualization"]["presentation"]["pipeline"].size(), 11u);
  EXPECT_EQ(QuorrelCLIPerformanceDiagnostics::fromJson(json), withViewer);

  // An absent viewer means that the "visualization" key is missing, not null, and the decoder
  // turns the missing key back into an empty optional.
  const QuorrelCLIPerformanceDiagnostics withoutViewer{VolumePipelineDiagnostics::empty(), std::nullopt};
  const auto bare = diagnosticsWire(withoutViewer.toJson());
  EXPECT_TRUE(bare.contains("pipeline"));
  EXPECT_FALSE(bare.contains("visualization"));
  EXPECT_EQ(QuorrelCLIPerformanceDiagnostics::fromJson(bare), withoutViewer);
}

TEST(QuorrelCLIPerformanceDiagnostics, AnIdleViewerWritesEmptyListsAndLeavesAbsentFieldsOut) {
  QuorrelCLIVisualizationDiagnostics idle;
  // A default presentation is assigned on purpose. Its object is then written, which lets the test
  // look at how empty lists and unset byte counts inside it appear.
  idle.presentation = QuorrelCLIViewerPresentationDiagnostics{};
  const auto json = diagnosticsWire(idle.toJson());
  // Empty lists are written as [] and not left out, because the decoder treats a missing list as
  // an error, as the refusal cases below show for recentDurationMilliseconds.
  EXPECT_EQ(json["recentDurationMilliseconds"], nlohmann::json::array());
  EXPECT_EQ(json["presentation"]["components"], nlohmann::json::array());
  EXPECT_EQ(json["presentation"]["unestimated"], nlohmann::json::array());
  for (const char* absent : {"activeKind", "activeElapsedMilliseconds", "lastKind", "lastDurationMilliseconds",
                             "publicationMessage", "publicationState"}) {
    EXPECT_FALSE(json.contains(absent)) << absent;
  }
  for (const char* absent : {"logicalStringUTF8Bytes", "sharedCoreStringUTF8Bytes"}) {
    EXPECT_FALSE(json["presentation"].contains(absent)) << absent;
  }
  // For an optional field, an explicit null reads the same as a missing key, so the decoded record
  // still equals the idle one.
  nlohmann::json withNull = json;
  withNull["presentation"]["sharedCoreStringUTF8Bytes"] = nullptr;
  EXPECT_EQ(QuorrelCLIVisualizationDiagnostics::fromJson(withNull), idle);
}

TEST(QuorrelCLIPerformanceDiagnostics, RefusesMissingKeysUnknownStatesAndNegativeOrFractionalUnsignedValues) {
  const auto json = diagnosticsWire(QuorrelCLIPerformanceDiagnostics{VolumePipelineDiagnostics::empty(), busyViewer()}.toJson());
  // The paths reach from the top level down to one element of the components list, so an error
  // found deep inside must come out of the outermost fromJson() with its code intact. "inFlight"
  // is refused because the wire form is "in_flight". -1 and -5 are whole numbers outside the
  // unsigned range, while 2.5 is not a whole number and gives wrongType.
  const testing::JsonEditRefusal cases[] = {
      {"/pipeline", nullptr, JsonDecodeErrorCode::missingKey},
      {"/visualization/heavyRefreshPending", nullptr, JsonDecodeErrorCode::missingKey},
      {"/visualization/recentDurationMilliseconds", nullptr, JsonDecodeErrorCode::missingKey},
      {"/visualization/publicationState", "inFlight", JsonDecodeErrorCode::unknownRawValue},
      {"/visualization/publishedVersion", -1, JsonDecodeErrorCode::valueOutOfRange},
      {"/visualization/presentation/pipeline/growth", nullptr, JsonDecodeErrorCode::missingKey},
      {"/visualization/presentation/estimatedRetainedBytes", -5, JsonDecodeErrorCode::valueOutOfRange},
      {"/visualization/presentation/payloadRevision", 2.5, JsonDecodeErrorCode::wrongType},
      {"/visualization/presentation/components/0/elementCount", -1, JsonDecodeErrorCode::valueOutOfRange},
      {"/visualization/presentation/components/0/evidence", nullptr, JsonDecodeErrorCode::missingKey},
  };
  testing::expectEachEditRefused(json, cases, [](const nlohmann::json& changed) { return QuorrelCLIPerformanceDiagnostics::fromJson(changed); });
}

}  // namespace
}  // namespace quorrel
