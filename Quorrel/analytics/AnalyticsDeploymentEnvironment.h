#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Which analytics deployment a build reports to; its raw value also names the environment's
// store folder. Declared in the order every environment is walked.
enum class AnalyticsDeploymentEnvironment { unconfigured, development, testflight, test, production };

template <>
struct RawValueNames<AnalyticsDeploymentEnvironment> {
  static constexpr std::array<std::string_view, 5> names{"unconfigured", "development", "testflight", "test",
                                                         "production"};
};

// Whether every signal sent from `environment` is test data.
constexpr bool isTestEnvironment(AnalyticsDeploymentEnvironment environment) {
  return environment == AnalyticsDeploymentEnvironment::development ||
         environment == AnalyticsDeploymentEnvironment::testflight ||
         environment == AnalyticsDeploymentEnvironment::test;
}

}  // namespace quorrel
