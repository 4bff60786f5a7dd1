#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsContext.h"
#include "Quorrel/analytics/AnalyticsDeploymentEnvironment.h"
#include "Quorrel/analytics/AnalyticsIngestEndpoint.h"
#include "Quorrel/analytics/AnalyticsReleaseChannel.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

class BundleInfo;

// Why a collecting service does not upload: what its build leaves out.
enum class AnalyticsConfigurationState { configured, missingAppID, missingNamespace, missingAppIDAndNamespace };

template <>
struct RawValueNames<AnalyticsConfigurationState> {
  static constexpr std::array<std::string_view, 4> names{"configured", "missingAppID", "missingNamespace",
                                                         "missingAppIDAndNamespace"};
};

// What the analytics service is configured with, read once per launch from the bundle. An
// unconfigured environment never has a namespace or an app ID; a build without an ingest host
// has no destination, so it never uploads either.
struct AnalyticsServiceConfiguration {
  std::optional<std::string> ns;     // trimmed; absent rather than empty
  std::optional<std::string> appID;  // trimmed; absent rather than empty
  std::string ingestHost;            // the build's destination host; empty when it names none
  AnalyticsDeploymentEnvironment deploymentEnvironment = AnalyticsDeploymentEnvironment::unconfigured;
  std::string appVersion = "development";
  std::string appBuild = "development";
  AnalyticsReleaseChannel releaseChannel = AnalyticsReleaseChannel::development;
  AnalyticsSystem system;
  bool isTest = false;

  // From "QuorrelAnalyticsEnvironment" (trimmed, exact raw value, else unconfigured), the
  // namespace and app ID keys (read only for a configured environment), the ingest host, the
  // version keys and the distribution mode.
  static AnalyticsServiceConfiguration fromBundle(const BundleInfo& bundle, bool isTestProcess, AnalyticsSystem system);

  // The app ID in canonical upper-case form when it is a hyphenated 36-character UUID.
  std::optional<std::string> validatedAppID() const;
  // Where uploads go: nothing without a valid namespace or an ingest host.
  std::optional<AnalyticsIngestEndpoint> transportConfiguration() const;
  AnalyticsConfigurationState configurationState() const;
  bool isConfigured() const { return configurationState() == AnalyticsConfigurationState::configured; }
  // The context of every signal; the app ID is all zeros when there is no valid one.
  AnalyticsContext analyticsContext(std::string installationIDHash) const;

  friend bool operator==(const AnalyticsServiceConfiguration&, const AnalyticsServiceConfiguration&) = default;
};

// The waits before consecutive retries after failed uploads; its length is the number of retries.
struct AnalyticsRetryPolicy {
  std::vector<double> delays{30, 120, 600, 1800, 7200};  // seconds
  friend bool operator==(const AnalyticsRetryPolicy&, const AnalyticsRetryPolicy&) = default;
};

}  // namespace quorrel
