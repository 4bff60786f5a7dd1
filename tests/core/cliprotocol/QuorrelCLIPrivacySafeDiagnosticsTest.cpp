/*
 * Checks the JSON form of an app-wide diagnostics export: its counts by state, its list of
 * per-target records and its optional analytics and version fields. One test round-trips a filled
 * export, and the other round-trips a nearly empty one, then reuses that JSON as the base for
 * decoding failures. Both go through text, so the decoder sees parsed input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cliprotocol/QuorrelCLIPrivacySafeDiagnostics.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

TEST(QuorrelCLIPrivacySafeDiagnostics, AFullExportRoundTripsWithItsCountsAndNestedRecords) {
  QuorrelCLIVisualizationDiagnostics viewer;
  viewer.selectedKind = "treemap";
  viewer.publicationState = QuorrelCLIViewerPublicationState::inFlight;
  QuorrelCLIAnalyticsSnapshot analytics;
  analytics.enabled = true;
  analytics.pendingCount = 2;
  const QuorrelCLIPrivacySafeDiagnostics diagnostics{
      .debugDiagnosticsEnabled = true,
      .refreshRate = "standard",
      .safeModeEnabled = true,
      .activeScanCount = 2,
      .lifecycleCounts = {{"scanning", 1}, {"watching", 2}},
      .watchStateCounts = {{"disabled", 1}, {"watching", 2}},
      .watchedTargetCount = 2,
      .activeTargetDiagnostics = {{VolumePipelineDiagnostics::empty(), viewer},
                                  {VolumePipelineDiagnostics::empty(), std::nullopt}},
      .analytics = analytics,
      .appVersion = "1.0",
      .appBuild = "development",
  };

  const auto json = *parseJson(jsonText(diagnostics.toJson()));
  EXPECT_EQ(json["schemaVersion"], 2);
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ(json["lifecycleCounts"], (nlohmann::json{{"scanning", 1}, {"watching", 2}}));
  EXPECT_EQ(json["activeTargetDiagnostics"][0]["visualization"]["publicationState"], "in_flight");
  EXPECT_FALSE(json["activeTargetDiagnostics"][1].contains("visualization"));
  EXPECT_EQ(QuorrelCLIPrivacySafeDiagnostics::fromJson(json), diagnostics);
}

TEST(QuorrelCLIPrivacySafeDiagnostics, AnAppWithoutVolumesOrAnalyticsExportsEmptyCountsAndStillDecodes) {
  QuorrelCLIPrivacySafeDiagnostics diagnostics;
  diagnostics.refreshRate = "fast";
  const auto json = *parseJson(jsonText(diagnostics.toJson()));
  EXPECT_EQ(json["schemaVersion"], 2);
  // Empty counts must be written as {} and not as [] or null. The decoder insists on this too, as
  // the array given for watchStateCounts below is refused with wrongType.
  EXPECT_EQ(json["lifecycleCounts"], nlohmann::json::object());
  EXPECT_EQ(json["watchStateCounts"], nlohmann::json::object());
  EXPECT_EQ(json["activeTargetDiagnostics"], nlohmann::json::array());
  EXPECT_EQ(json["activeScanCount"], 0);
  for (const char* absent : {"analytics", "appVersion", "appBuild"}) {
    EXPECT_FALSE(json.contains(absent)) << absent;
  }
  EXPECT_EQ(QuorrelCLIPrivacySafeDiagnostics::fromJson(json), diagnostics);

  struct Case {
    const char* key;
    nlohmann::json value;  // null: remove the key
    JsonDecodeErrorCode code;
  };
  // A braced pair such as {{"idle", 1.5}} becomes a JSON object with one key. The list holding one
  // empty object shows that an error inside an entry fails the whole export, and the analytics row
  // does the same for a record with just one of its keys.
  const Case cases[] = {
      {"lifecycleCounts", nullptr, JsonDecodeErrorCode::missingKey},
      {"lifecycleCounts", {{"idle", 1.5}}, JsonDecodeErrorCode::wrongType},
      {"watchStateCounts", nlohmann::json::array(), JsonDecodeErrorCode::wrongType},
      {"activeTargetDiagnostics", nlohmann::json::array({nlohmann::json::object()}), JsonDecodeErrorCode::missingKey},
      {"analytics", {{"enabled", true}}, JsonDecodeErrorCode::missingKey},
  };
  for (const Case& testCase : cases) {
    // Starting from a fresh copy keeps the edits apart, so a failure can come from this row alone.
    nlohmann::json changed = json;
    if (testCase.value.is_null()) {
      changed.erase(testCase.key);
    } else {
      changed[testCase.key] = testCase.value;
    }
    const auto decoded = QuorrelCLIPrivacySafeDiagnostics::fromJson(changed);
    ASSERT_FALSE(decoded) << testCase.key;
    EXPECT_EQ(decoded.error().code, testCase.code) << testCase.key << ": " << decoded.error().message();
  }
}

}  // namespace
}  // namespace quorrel
