#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsDeploymentEnvironment.h"
#include "Quorrel/analytics/AnalyticsServiceConfiguration.h"
#include "Quorrel/analytics/AnalyticsSpool.h"
#include "Quorrel/analytics/AnalyticsUploadState.h"

namespace quorrel {

// Everything the analytics service holds, as the inspector and the command line show it.
struct AnalyticsInspectionSnapshot {
  bool enabled = false;
  AnalyticsDeploymentEnvironment deploymentEnvironment = AnalyticsDeploymentEnvironment::unconfigured;
  AnalyticsConfigurationState configurationState = AnalyticsConfigurationState::missingAppIDAndNamespace;
  std::optional<std::string> destinationHost;
  AnalyticsUploadState uploadState;
  std::vector<AnalyticsSpoolItem> pending;       // oldest first
  std::vector<AnalyticsSpoolItem> recentlySent;  // oldest first
  std::int64_t pendingBytes = 0;
  std::int64_t recentlySentBytes = 0;
  std::optional<Timestamp> oldestPendingAt;
  std::optional<Timestamp> lastAcceptedAt;

  // What is shown where no service can be asked: nothing stored, nothing configured.
  static AnalyticsInspectionSnapshot placeholder(bool enabled) {
    AnalyticsInspectionSnapshot snapshot;
    snapshot.enabled = enabled;
    snapshot.uploadState =
        enabled ? AnalyticsUploadState::configurationMissing(AnalyticsConfigurationState::missingAppIDAndNamespace)
                : AnalyticsUploadState::of(AnalyticsUploadState::Kind::disabled);
    return snapshot;
  }

  friend bool operator==(const AnalyticsInspectionSnapshot&, const AnalyticsInspectionSnapshot&) = default;
};

}  // namespace quorrel
