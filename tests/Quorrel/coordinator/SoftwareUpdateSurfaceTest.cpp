#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorrel/coordinator/SoftwareUpdateSurface.h"

namespace quorrel {
namespace {

TEST(SoftwareUpdateSurface, ABuildWithoutAFeedShowsUpdatesUnavailableWithItsVersions) {
  const BundleInfo bundle(nlohmann::json{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "1407"}});
  const SoftwareUpdateSurface direct(DistributionMode::direct, bundle, false);
  const SoftwareUpdateSnapshot expected{SoftwareUpdateSnapshot::Visibility::visible,
                                        SoftwareUpdateSnapshot::Phase::unavailable,
                                        false,
                                        "Software update metadata is not configured for this Direct build.",
                                        "1.4",
                                        "1407"};
  EXPECT_EQ(direct.snapshot(), expected);
  EXPECT_TRUE(SoftwareUpdateSurface(DistributionMode::development, bundle, true).isRecoverySession());

  // No build number: the version stands for it. The store build leaves updates to its store.
  const SoftwareUpdateSurface store(DistributionMode::appStore, BundleInfo(nlohmann::json{{"CFBundleShortVersionString", "2.0"}}),
                                    false);
  EXPECT_EQ(store.snapshot().visibility, SoftwareUpdateSnapshot::Visibility::omitted);
  EXPECT_EQ(store.snapshot().currentBuild, "2.0");
}

}  // namespace
}  // namespace quorrel
