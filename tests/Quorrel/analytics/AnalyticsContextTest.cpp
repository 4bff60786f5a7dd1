/*
 * Pins down how the descriptive values sent along with analytics events are derived: release
 * channel, app version, installation identity and system version. Most checks are tables that feed
 * plain inputs to a function and compare the whole result, so a change in one field shows up at
 * once. The exception is the check of the current system, which reads the machine the test runs
 * on.
 */
#include "Quorrel/analytics/AnalyticsContext.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/bundle/BundleInfo.h"

namespace quorrel {
namespace {

using Environment = AnalyticsDeploymentEnvironment;
using Channel = AnalyticsReleaseChannel;

TEST(AnalyticsContextTest, ReleaseChannelIsTestForTestRunsAndTheDistributionOtherwise) {
  // A test process or a test-like environment overrides the distribution mode and sets the flag.
  // Otherwise the mode decides by exact spelling: "App-Store" is not "app-store" and falls back to
  // development, as does a missing mode. An unconfigured environment does not by itself make a run
  // a test.
  const struct {
    bool testProcess;
    Environment environment;
    std::optional<std::string_view> mode;
    AnalyticsChannelChoice choice;
  } cases[] = {
      {false, Environment::production, "app-store", {Channel::appStore, false}},
      {false, Environment::testflight, "app-store", {Channel::test, true}},
      {false, Environment::development, "direct", {Channel::test, true}},
      {false, Environment::test, "direct", {Channel::test, true}},
      {false, Environment::unconfigured, "direct", {Channel::direct, false}},
      {false, Environment::production, std::nullopt, {Channel::development, false}},
      {false, Environment::unconfigured, "App-Store", {Channel::development, false}},
      {false, Environment::production, "development", {Channel::development, false}},
      {true, Environment::production, "app-store", {Channel::test, true}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(analyticsChannelChoice(testCase.testProcess, testCase.environment, testCase.mode), testCase.choice)
        << rawValue(testCase.environment) << " " << testCase.mode.value_or("(none)");
  }
}

TEST(AnalyticsContextTest, MissingOrNonTextVersionsAreDevelopment) {
  // The build version 42 is a JSON number, not text, and the short version is missing; both end up
  // as "development".
  EXPECT_EQ(AnalyticsAppVersion::of(BundleInfo(nlohmann::json{{"CFBundleVersion", 42}})),
            (AnalyticsAppVersion{"development", "development"}));
  EXPECT_EQ(AnalyticsAppVersion::of(
                BundleInfo(nlohmann::json{{"CFBundleShortVersionString", "1.2 "}, {"CFBundleVersion", "0042"}})),
            (AnalyticsAppVersion{"1.2 ", "0042"}))
      << "texts are taken as they stand";
}

TEST(AnalyticsContextTest, InstallationIdentityIsALowerCaseDigestOfTheUpperCaseText) {
  // Given in lower case, while the digest below is taken over the upper-case form, so the spelling
  // of the input cannot change the identity.
  const Uuid first = *Uuid::fromText("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  // Differs from the first in its last byte alone.
  const Uuid second = *Uuid::fromText("E621E1F8-C36C-495A-93FC-0C247A3E6E60");
  const std::string identity = installationIDHash(first);
  // printf 'E621E1F8-C36C-495A-93FC-0C247A3E6E5F' | sha256sum
  EXPECT_EQ(identity, "949960179bb0c122dce42afa24e79611f32cbea403a75ffe8b4d5c07e73ed951");
  // A second call must give the same text, so nothing random or time-based may enter the digest.
  EXPECT_EQ(installationIDHash(first), identity);
  EXPECT_NE(installationIDHash(second), identity);
  EXPECT_EQ(identity.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(AnalyticsContextTest, SystemComesFromTheKernelReleaseAndMachine) {
  const struct {
    std::string_view release;
    std::string_view machine;
    AnalyticsSystem system;
  } cases[] = {
      {"6.1.0-28-amd64", "x86_64", {6, 1, 0, "x86_64"}},
      {"5.15.153.1-microsoft-standard-WSL2", "aarch64", {5, 15, 153, "arm64"}},
      {"6.8", "i686", {6, 8, 0, "i386"}},
      {"6", "riscv64", {6, 0, 0, "unknown"}},
      {"", "", {0, 0, 0, "unknown"}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(AnalyticsSystem::fromKernel(testCase.release, testCase.machine), testCase.system) << testCase.release;
  }
  // The real version differs between machines, so the test asks just for a positive major number.
  EXPECT_GT(AnalyticsSystem::current().majorVersion, 0);
}

TEST(AnalyticsContextTest, ContextsDifferInAnyField) {
  AnalyticsContext context;
  AnalyticsContext other = context;
  other.isTest = true;
  EXPECT_NE(context, other);
  // Starting again from the original makes the patch version the single difference, without
  // `isTest` left over.
  other = context;
  other.systemPatchVersion = 1;
  EXPECT_NE(context, other);
}

}  // namespace
}  // namespace quorrel
