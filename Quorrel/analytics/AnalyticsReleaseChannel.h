#pragma once

#include <optional>
#include <string_view>

#include "Quorrel/analytics/AnalyticsDeploymentEnvironment.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The release channel reported with analytics: the build's distribution, or `test` when
// analytics runs under test.
enum class AnalyticsReleaseChannel { development, test, direct, appStore };

template <>
struct RawValueNames<AnalyticsReleaseChannel> {
  static constexpr std::array<std::string_view, 4> names{"development", "test", "direct", "appStore"};
};

// The channel of a build and whether its signals are test data; the two go together, so that
// test data never reaches a release channel's figures.
struct AnalyticsChannelChoice {
  AnalyticsReleaseChannel channel = AnalyticsReleaseChannel::development;
  bool isTest = false;
  friend bool operator==(const AnalyticsChannelChoice&, const AnalyticsChannelChoice&) = default;
};

// Decides once per launch: a test process or a test environment is "test"; otherwise the
// bundle's distribution mode text ("development", "direct", "app-store", exactly), anything else
// or none counting as development.
constexpr AnalyticsChannelChoice analyticsChannelChoice(bool isTestProcess, AnalyticsDeploymentEnvironment environment,
                                                        std::optional<std::string_view> distributionMode) {
  if (isTestProcess || isTestEnvironment(environment)) {
    return {AnalyticsReleaseChannel::test, true};
  }
  if (distributionMode == "direct") {
    return {AnalyticsReleaseChannel::direct, false};
  }
  if (distributionMode == "app-store") {
    return {AnalyticsReleaseChannel::appStore, false};
  }
  return {AnalyticsReleaseChannel::development, false};
}

}  // namespace quorrel
