#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIAnalyticsSnapshot.h"
#include "core/cliprotocol/QuorrelCLIPerformanceDiagnostics.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The "diagnostics.export" payload: the app's state in a form that names nothing of the user's.
// Volumes appear only as counts per state and as their diagnostics records, never by path, name
// or file-system type (the app coordinator fills it so).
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

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIPrivacySafeDiagnostics> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIPrivacySafeDiagnostics&, const QuorrelCLIPrivacySafeDiagnostics&) = default;
};

}  // namespace quorrel
