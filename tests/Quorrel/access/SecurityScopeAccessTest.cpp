/*
 * Checks that access to a granted root is started once for overlapping leases and stopped when the
 * last one goes, and how an operation's context hands out leases or refuses them. A fake resource
 * API logs each start and stop as text, and the tests compare that log; refusals are scripted
 * through its set of refused URLs. The closing stress test takes leases through contexts and from
 * their shared controller at the same time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/access/SecurityScopeAccessController.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"

namespace quorrel {
namespace {

using testing::FakeResourceAPI;
using Calls = std::vector<std::string>;

// The id stays the same whatever URL is passed, so two calls with different URLs describe one
// grant seen at two paths.
AuthorizedRoot photosRoot(std::string url = "/media/disk/photos") {
  return AuthorizedRoot({"resource:photos"}, std::move(url), "photos", "photos-identity");
}

TEST(SecurityScopeAccessControllerTest, StartsAccessWithTheFirstLeaseAndStopsItWithTheLastOnTheFirstURL) {
  const FakeResourceAPI fake;
  const auto controller = std::make_shared<SecurityScopeAccessController>(fake.api());

  // The count goes from 0 to 1 here and access starts; the second lease makes it 2 without another
  // start, one release brings it to 1, and only the drop to 0 stops access, at the URL it was
  // started with.
  auto first = controller->acquireLease(photosRoot());
  // The same grant, now seen at another path: access is already started and stays where it was.
  auto second = controller->acquireLease(photosRoot("/media/disk2/photos"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(fake.calls(), Calls{"start /media/disk/photos"});

  first->release();
  first->release();
  EXPECT_EQ(fake.calls(), Calls{"start /media/disk/photos"}) << "a second release of one lease counts nothing";
  second.reset();  // destroying a lease releases it
  EXPECT_EQ(fake.calls(), (Calls{"start /media/disk/photos", "stop /media/disk/photos"}));

  controller->releaseAccess(photosRoot().id);
  EXPECT_EQ(fake.calls().size(), 2u) << "a release for an id without leases does nothing";
}

TEST(SecurityScopeAccessControllerTest, ARefusedStartRecordsNothingAndIsAskedAgainNextTime) {
  const FakeResourceAPI fake;
  fake.items().refusedURLs.insert("/media/disk/photos");
  const auto controller = std::make_shared<SecurityScopeAccessController>(fake.api());

  // A refused start gives a null lease and leaves no count behind; otherwise the next request
  // would look like a second lease and start nothing.
  EXPECT_EQ(controller->acquireLease(photosRoot()), nullptr);
  fake.items().refusedURLs.clear();
  auto lease = controller->acquireLease(photosRoot());
  ASSERT_NE(lease, nullptr);
  lease.reset();
  EXPECT_EQ(fake.calls(), (Calls{"start /media/disk/photos", "start /media/disk/photos", "stop /media/disk/photos"}));
}

TEST(OperationAccessContextTest, ADirectContextHandsOutLeasesWithoutTouchingTheSeam) {
  const FakeResourceAPI fake;
  // Built without a controller or root, the context still gives usable, non-null leases.
  OperationAccessContext context;
  auto lease = context.requireLease();
  ASSERT_TRUE(lease.has_value());
  ASSERT_NE(*lease, nullptr);
  (*lease)->release();
  EXPECT_NE(context.acquireLease(), nullptr);
  EXPECT_TRUE(fake.calls().empty());
}

TEST(OperationAccessContextTest, AnInvalidatedContextKeepsItsLeasesAndRefusesNewOnesWithItsError) {
  const FakeResourceAPI fake;
  const auto controller = std::make_shared<SecurityScopeAccessController>(fake.api());
  OperationAccessContext context(OperationAccessContext::SecurityScoped{controller, photosRoot()});
  auto held = context.acquireLease();
  ASSERT_NE(held, nullptr);

  context.invalidate(FilesystemAccessError::unavailable);
  // `acquireLease` shows a refusal only as null; `requireLease` carries the reason.
  EXPECT_EQ(context.acquireLease(), nullptr);
  EXPECT_EQ(context.requireLease().error(), FilesystemAccessError::unavailable);
  EXPECT_EQ(fake.calls(), Calls{"start /media/disk/photos"}) << "the held lease still holds access";
  // Invalidation cuts off new leases but takes none back, so the stop comes only when the held one
  // ends.
  held.reset();
  EXPECT_EQ(fake.calls(), (Calls{"start /media/disk/photos", "stop /media/disk/photos"}));

  for (const auto error : {FilesystemAccessError::authorizationRequired, FilesystemAccessError::rootReplaced}) {
    EXPECT_EQ(OperationAccessContext::invalidated(error)->requireLease().error(), error);
  }
}

TEST(OperationAccessContextTest, ARefusalMakesTheContextDeniedForGoodWithoutAskingAgain) {
  const FakeResourceAPI fake;
  fake.items().refusedURLs.insert("/media/disk/photos");
  const auto controller = std::make_shared<SecurityScopeAccessController>(fake.api());
  OperationAccessContext context(OperationAccessContext::SecurityScoped{controller, photosRoot()});

  EXPECT_EQ(context.requireLease().error(), FilesystemAccessError::permissionDenied);
  // The refusal is lifted, yet the context keeps its denial and the log stays at one start. The
  // controller alone would have asked again.
  fake.items().refusedURLs.clear();
  EXPECT_EQ(context.requireLease().error(), FilesystemAccessError::permissionDenied);
  EXPECT_EQ(fake.calls(), Calls{"start /media/disk/photos"});
}

// Many threads taking and dropping leases on two roots, through contexts and through the
// controller directly: every start of access is matched by one stop, and every lease was given.
// (A stop runs outside the lock, so a new start may be logged before the old stop.) Run under
// ThreadSanitizer in CI.
TEST(SecurityScopeAccessConcurrencyTest, LeasesTakenAndDroppedOnManyThreadsEndWithEveryStartStopped) {
  const FakeResourceAPI fake;
  const auto controller = std::make_shared<SecurityScopeAccessController>(fake.api());
  const AuthorizedRoot roots[] = {photosRoot(), AuthorizedRoot({"grant:music"}, "/music", "music", std::nullopt)};
  OperationAccessContext contexts[] = {OperationAccessContext(OperationAccessContext::SecurityScoped{controller, roots[0]}),
                                       OperationAccessContext(OperationAccessContext::SecurityScoped{controller, roots[1]})};
  std::atomic<int> refusals = 0;
  {
    // The vector ends with this block and each jthread joins in its destructor, so the checks
    // below run after all lease work is done.
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 8; ++thread) {
      threads.emplace_back([&, thread] {
        for (int round = 0; round < 500; ++round) {
          // Each round asks for a lease on both roots and swaps the routes: thread 0 takes root 0
          // through its context in round 0, and root 1 that way in round 1.
          const int which = (thread + round) % 2;
          auto viaContext = contexts[which].acquireLease();
          auto direct = controller->acquireLease(roots[1 - which]);
          refusals += (viaContext ? 0 : 1) + (direct ? 0 : 1);
          // Rounds 0, 3, 6 and so on release early, so the destructor that follows must not
          // release a second time.
          if (round % 3 == 0 && viaContext) {
            viaContext->release();  // explicitly, else on destruction
          }
        }
      });
    }
  }
  EXPECT_EQ(refusals, 0);

  for (const AuthorizedRoot& root : roots) {
    int starts = 0;
    int stops = 0;
    for (const std::string& call : fake.calls()) {
      starts += call == "start " + root.url ? 1 : 0;
      stops += call == "stop " + root.url ? 1 : 0;
    }
    // Guards against an empty log, where 0 starts would equal 0 stops.
    EXPECT_GE(starts, 1) << root.url;
    EXPECT_EQ(starts, stops) << root.url;
  }
  // Nothing is left counted: one more lease starts access afresh.
  fake.clearCalls();
  controller->acquireLease(roots[0]).reset();
  EXPECT_EQ(fake.calls(), (Calls{"start /media/disk/photos", "stop /media/disk/photos"}));
}

}  // namespace
}  // namespace quorrel
