#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cliprotocol/QuorrelCLIPrivacySafeDiagnostics.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

// A volume whose every text field names something of the user's: its marker appears in the
// root path, the volume name, the file-system type, the progress, the coverage, the developer
// diagnostics and the viewer's publication message.
QuorrelCLIVolumeStatus namedVolume(const std::string& marker, const char* lifecycle, QuorrelCLIWatchState watchState,
                                   bool withDiagnostics) {
  QuorrelCLIVolumeStatus status;
  status.rootPath = "/home/" + marker + "/Projects";
  status.name = marker + "-disk";
  status.fileSystemType = marker + "fs";
  status.lifecycleStatus = lifecycle;
  status.watchState = watchState;
  status.statusReason = "Scanning /home/" + marker;
  ScanCoverageSnapshot::Fields coverage;
  coverage.unreadableReport = ScanUnreadableReport::make(
      {{status.rootPath + "/secret", ScanUnreadableReason::permissionDenied, ScanUnreadableClassification::other, {}}}, 1, 0);
  status.copyScanStatus(VolumeActorScanStatus::make(status.rootPath, VolumeTier::liveLocal, VolumeScanState::complete, {}, {}, {}, {}, marker, 3,
                                                    ScanProgress::make(status.rootPath + "/a", 1, {}, 0, 0, {}, {}, 0, 0, 1, 1),
                                                    ScanCoverageSnapshot(coverage)));
  QuorrelCLIExactRootDeveloperDiagnostics developer;
  developer.exactRootPath = status.rootPath;
  status.developerDiagnostics = developer;
  if (withDiagnostics) {
    QuorrelCLIVisualizationDiagnostics viewer;
    viewer.selectedKind = "treemap";
    viewer.publicationState = QuorrelCLIViewerPublicationState::settled;
    viewer.publicationMessage = "Could not draw " + status.rootPath + "/big";
    status.performanceDiagnostics = QuorrelCLIPerformanceDiagnostics{VolumePipelineDiagnostics::empty(), viewer};
  }
  return status;
}

TEST(QuorrelCLIPrivacySafeDiagnostics, AnExportOfManyNamedVolumesHoldsNoneOfTheirNames) {
  std::vector<std::string> markers;
  std::vector<QuorrelCLIVolumeStatus> statuses;
  const char* lifecycles[] = {"watching", "scanning", "snapshot", "watching"};
  const QuorrelCLIWatchState watchStates[] = {QuorrelCLIWatchState::watching, QuorrelCLIWatchState::disabled,
                                              QuorrelCLIWatchState::snapshot, QuorrelCLIWatchState::watching};
  for (int index = 0; index < 4; ++index) {
    markers.push_back("zq" + std::to_string(index) + "ana\xC3\xA9");
    statuses.push_back(namedVolume(markers.back(), lifecycles[index], watchStates[index], index != 2));
  }
  QuorrelCLIPrivacySafeDiagnostics diagnostics;
  diagnostics.refreshRate = "standard";
  diagnostics.countVolumes(statuses);
  diagnostics.appVersion = "1.0";
  diagnostics.appBuild = "development";

  EXPECT_EQ(diagnostics.activeScanCount, 3);
  EXPECT_EQ(diagnostics.watchedTargetCount, 2);
  EXPECT_EQ(diagnostics.lifecycleCounts, (std::map<std::string, std::int64_t>{{"scanning", 1}, {"snapshot", 1}, {"watching", 2}}));
  EXPECT_EQ(diagnostics.watchStateCounts, (std::map<std::string, std::int64_t>{{"disabled", 1}, {"snapshot", 1}, {"watching", 2}}));

  const std::string bytes = jsonText(diagnostics.toJson());
  for (const std::string& marker : markers) {
    EXPECT_EQ(bytes.find(marker.substr(0, 3)), std::string::npos) << marker;
  }
  EXPECT_EQ(bytes.find("/home"), std::string::npos);
  EXPECT_NE(bytes.find("\"publicationState\""), std::string::npos) << "only the message goes";
  EXPECT_EQ(QuorrelCLIPrivacySafeDiagnostics::fromJson(*parseJson(bytes)), diagnostics);
}

TEST(QuorrelCLIPrivacySafeDiagnostics, AnAppWithoutVolumesOrAnalyticsExportsEmptyCountsAndStillDecodes) {
  QuorrelCLIPrivacySafeDiagnostics diagnostics;
  diagnostics.refreshRate = "fast";
  diagnostics.countVolumes({});
  const auto json = *parseJson(jsonText(diagnostics.toJson()));
  EXPECT_EQ(json["schemaVersion"], 2);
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
  const Case cases[] = {
      {"lifecycleCounts", nullptr, JsonDecodeErrorCode::missingKey},
      {"lifecycleCounts", {{"idle", 1.5}}, JsonDecodeErrorCode::wrongType},
      {"watchStateCounts", nlohmann::json::array(), JsonDecodeErrorCode::wrongType},
      {"activeTargetDiagnostics", nlohmann::json::array({nlohmann::json::object()}), JsonDecodeErrorCode::missingKey},
      {"analytics", {{"enabled", true}}, JsonDecodeErrorCode::missingKey},
  };
  for (const Case& testCase : cases) {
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
