#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIAnalyticsSnapshot.h"
#include "core/cliprotocol/QuorrelCLIPerformanceDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIVolumeStatus.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The "diagnostics.export" payload: the app's state in a form that names nothing of the user's.
// Volumes appear only as counts per state and as their diagnostics records, never by path, name
// or file-system type; a viewer's publication message (free text) is left out.
struct QuorrelCLIPrivacySafeDiagnostics {
  static constexpr std::int64_t currentSchemaVersion = 2;

  std::int64_t schemaVersion = currentSchemaVersion;
  bool debugDiagnosticsEnabled = false;
  std::string refreshRate;  // the raw refresh-rate setting
  bool safeModeEnabled = false;
  std::int64_t activeScanCount = 0;
  std::map<std::string, std::int64_t> lifecycleCounts;   // one member per status met; no zero counts
  std::map<std::string, std::int64_t> watchStateCounts;  // likewise per watch state
  std::int64_t watchedTargetCount = 0;
  std::vector<QuorrelCLIPerformanceDiagnostics> activeTargetDiagnostics;
  std::optional<QuorrelCLIAnalyticsSnapshot> analytics;
  std::optional<std::string> appVersion;
  std::optional<std::string> appBuild;

  // What an export says of the volumes: their lifecycle statuses and watch states counted, and
  // the performance diagnostics of those that have them, stripped of everything else.
  void countVolumes(std::span<const QuorrelCLIVolumeStatus> statuses);

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIPrivacySafeDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIPrivacySafeDiagnostics&, const QuorrelCLIPrivacySafeDiagnostics&) = default;
};

}  // namespace quorrel
