/*
 * Checks when two samples count as the same runtime: actor, scan generation and viewer must agree,
 * while published version and presentation revision may move on.
 */
#include "Quorrel/coordinator/CLIViewerRuntimeSample.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorrel {
namespace {

TEST(CLIViewerRuntimeSampleTest, TwoSamplesDescribeOneRuntimeWhenActorGenerationAndViewerAgree) {
  const auto actor = std::make_shared<int>(1);
  // Holds the same value as `actor`, so object identity alone can tell the two apart.
  const auto otherActor = std::make_shared<int>(1);
  const auto viewer = std::make_shared<int>(2);
  CLIViewerRuntimeSample before;
  before.actorObjectID = actor;
  before.viewerInstanceID = std::weak_ptr<const void>(viewer);
  before.scanGeneration = 4;
  before.publishedVersion = 10;

  CLIViewerRuntimeSample after = before;
  after.publishedVersion = 11;  // a later publication of the same runtime
  after.presentationRevision = 3;
  EXPECT_TRUE(before.describesSameRuntime(after));

  CLIViewerRuntimeSample replacedActor = before;
  replacedActor.actorObjectID = otherActor;
  EXPECT_FALSE(before.describesSameRuntime(replacedActor));

  CLIViewerRuntimeSample rescanned = before;
  rescanned.scanGeneration = 5;
  EXPECT_FALSE(before.describesSameRuntime(rescanned));

  CLIViewerRuntimeSample viewerClosed = before;
  // An emptied viewer reference differs from a live one, but two empty ones agree: a runtime
  // without a viewer is still the same runtime.
  viewerClosed.viewerInstanceID.reset();
  EXPECT_FALSE(before.describesSameRuntime(viewerClosed));
  EXPECT_TRUE(viewerClosed.describesSameRuntime(viewerClosed));
}

}  // namespace
}  // namespace quorrel
