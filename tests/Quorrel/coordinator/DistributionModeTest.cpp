/*
 * These tests pin how the bundle's mode text becomes a DistributionMode and what each mode may do.
 * Bundles are built in memory from JSON, except in the last test, which reads the real main bundle
 * of the build tree. Text that doesn't match exactly falls back to development, so a misspelt mode
 * raises no error.
 */
#include "Quorrel/coordinator/DistributionMode.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

BundleInfo bundleWith(nlohmann::json info) { return BundleInfo(std::move(info)); }

TEST(DistributionMode, ReadsOnlyTheExactTextsOfTheBundleKey) {
  struct Case {
    nlohmann::json info;
    DistributionMode mode;
  };
  const Case cases[] = {
      {nlohmann::json::object(), DistributionMode::development},
      {{{"QuorrelDistributionMode", "development"}}, DistributionMode::development},
      {{{"QuorrelDistributionMode", "direct"}}, DistributionMode::direct},
      {{{"QuorrelDistributionMode", "app-store"}}, DistributionMode::appStore},
      {{{"QuorrelDistributionMode", "App-Store"}}, DistributionMode::development},
      {{{"QuorrelDistributionMode", "appStore"}}, DistributionMode::development},
      {{{"QuorrelDistributionMode", 2}}, DistributionMode::development},
  };
  for (const Case& c : cases) {
    // "App-Store", "appStore" and the number 2 all come back as development: case, spelling and
    // JSON type must all match.
    EXPECT_EQ(distributionModeOf(bundleWith(c.info)), c.mode) << c.info.dump();
  }
}

TEST(DistributionMode, GivesEachBuildItsCapabilities) {
  using K = ActionRequestKind;
  const auto development = DistributionCapabilities::of(DistributionMode::development);
  EXPECT_EQ(development, (DistributionCapabilities{true, true, true, false, AnalyticsReleaseChannel::development}));
  EXPECT_EQ(DistributionCapabilities::of(DistributionMode::direct),
            (DistributionCapabilities{true, true, true, false, AnalyticsReleaseChannel::direct}));
  const auto appStore = DistributionCapabilities::of(DistributionMode::appStore);
  EXPECT_EQ(appStore, (DistributionCapabilities{false, false, false, true, AnalyticsReleaseChannel::appStore}));
  // The order of the list is part of the check. Compress comes last and is the one action the
  // store build lacks.
  EXPECT_EQ(development.availableActionKinds(), (std::vector<K>{K::reveal, K::moveToTrash, K::delete_, K::compress}));
  EXPECT_EQ(appStore.availableActionKinds(), (std::vector<K>{K::reveal, K::moveToTrash, K::delete_}));
}

TEST(DistributionMode, TheBuiltBundleCarriesTheConfiguredMode) {
  // The test program sits one folder below the build tree's root, as the app does, so the main
  // bundle is the build tree's share/quorrel.
  const BundleInfo& bundle = BundleInfo::main();
  EXPECT_EQ(bundle.stringValue("CFBundleIdentifier"), "ca.norrick.Quorrel");
  // Only presence is checked, so the test holds whichever mode the build tree was configured with.
  EXPECT_TRUE(bundle.stringValue("QuorrelDistributionMode").has_value());
}

}  // namespace
}  // namespace quorrel
