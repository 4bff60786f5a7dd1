/*
 * Drives the duplicate-analysis coordinator step by step, without real analysis work in the
 * fixture tests. A started run is parked in `held`, so a test can look at its job while it counts
 * as running; runAll then executes the parked runs and drains the main queue before results are
 * checked. Two side records, `activity` and `released`, show when jobs turn on and off and when
 * leases end. The last test uses the coordinator's own engine on a tree scanned from real files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/analysiswindows/DuplicateAnalysisCoordinator.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {
namespace {

using Coordinator = DuplicateAnalysisCoordinator;
using Disposition = Coordinator::StartDisposition;

// Runs wait in `held` until the test lets them read; each answers what `outcome` says then.
class DuplicateAnalysisCoordinatorTest : public ::testing::Test {
 protected:
  DuplicateAnalysisCoordinatorTest() {
    // The constructor body runs after all members below are built, so the lambdas can reach `held`
    // and `activity` through `this`.
    jobs = Coordinator::make(
        queue, clock,
        [this](const std::vector<DuplicateAnalysisRootSnapshot>& roots, const DuplicateAnalysisConfiguration&,
               const Coordinator::ProgressHandler& progress, std::stop_token stop)
            -> std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> {
          progress(DuplicateAnalysisProgress{.visitedNodeCount = 5});
          // The token is read when the run executes, not when it is parked, so a stop requested in
          // between turns the answer into `cancelled`.
          if (stop.stop_requested()) {
            return std::unexpected(DuplicateAnalysisError::cancelled);
          }
          DuplicateAnalysisResult result;
          result.rootPaths = {roots.front().rootPath};
          return result;
        },
        [this](Task run) { held.push_back(std::move(run)); });
    jobs->setActivityObserver([this](const std::string& key, bool active) {
      activity.push_back(key + (active ? " on" : " off"));
    });
  }

  void runAll() {
    // Taking the list out first lets a run add new work to `held` without disturbing this loop;
    // such work waits for the next call.
    for (Task& run : std::exchange(held, {})) {
      run();
    }
    queue.drain();
  }
  std::unique_ptr<SecurityScopeAccessLease> lease() {
    return std::make_unique<SecurityScopeAccessLease>([this] { ++released; });
  }
  Disposition startSingle(const std::string& path, std::uint64_t version, DuplicateAnalysisConfiguration configuration = {}) {
    return jobs->startAnalysis(IndexNode("r", 0, Timestamp{}, NodeKind::directory, std::nullopt), path, version,
                               std::nullopt, configuration, lease());
  }

  // Queue and clock are declared ahead of `jobs`, so they are destroyed after the coordinator that
  // was given them.
  MainQueue queue;
  ManualClock clock;
  std::shared_ptr<Coordinator> jobs;
  std::vector<Task> held;
  std::vector<std::string> activity;
  int released = 0;
};

TEST_F(DuplicateAnalysisCoordinatorTest, AStartReusesARunningJobOrOneDoneOnTheSameTreeElseStartsAfresh) {
  EXPECT_EQ(startSingle("/r/", 1), Disposition::started);
  // The trailing slash does not count: the job started for "/r/" is found again as "/r".
  EXPECT_EQ(startSingle("/r", 1), Disposition::reusedActive);
  EXPECT_EQ(released, 1) << "a reused start gives its lease back at once";
  runAll();
  EXPECT_EQ(jobs->snapshot("/r")->state, Coordinator::JobState::completed);
  EXPECT_EQ(jobs->snapshot("/r")->progress.visitedNodeCount, 5);
  EXPECT_EQ(released, 2) << "the run's lease ends with its reading";
  EXPECT_EQ(startSingle("/r", 1), Disposition::reusedCompleted);
  EXPECT_EQ(startSingle("/r", 2), Disposition::started) << "a newer tree";
  DuplicateAnalysisConfiguration other;
  other.sampleBytes = 4096;
  // Finishing version 2 first means the next start meets a completed job on the same version,
  // leaving the configuration as the one difference.
  runAll();
  EXPECT_EQ(startSingle("/r", 2, other), Disposition::started) << "another configuration";
  // Three started runs give three "on" entries. The two reused starts add none, and the last run
  // is still parked, so there is no third "off".
  EXPECT_EQ(activity, (std::vector<std::string>{"/r on", "/r off", "/r on", "/r off", "/r on"}));
}

TEST_F(DuplicateAnalysisCoordinatorTest, CancelledAndDiscardedJobsIgnoreTheirRunsLateAnswer) {
  startSingle("/a", 1);
  std::vector<std::unique_ptr<SecurityScopeAccessLease>> leases;
  leases.push_back(lease());
  leases.push_back(lease());
  std::vector<DuplicateAnalysisRootSnapshot> roots;
  roots.push_back({"/a", IndexNode("a", 0, Timestamp{}, NodeKind::directory, std::nullopt)});
  roots.push_back({"/b", IndexNode("b", 0, Timestamp{}, NodeKind::directory, std::nullopt)});
  EXPECT_EQ(jobs->startAnalysis(std::move(roots), {"/a", "/b/"}, {}, std::move(leases)), Disposition::started);
  // The job on "/a" alone and the job over both roots are separate entries, although they share a
  // root.
  EXPECT_EQ(jobs->runningRootKeys().size(), 2u);

  jobs->cancelJob("/a/");
  EXPECT_EQ(jobs->snapshot("/a")->state, Coordinator::JobState::cancelled);
  EXPECT_EQ(released, 0) << "a cancelled run keeps its lease until it stops reading";
  // Naming one of its roots is enough to discard the job over both.
  jobs->discardJobs("/b");
  EXPECT_TRUE(jobs->runningRootKeys().empty());
  runAll();
  // One lease comes from the single run and two from the multi-root run; each ends although
  // neither job wanted the answer any more.
  EXPECT_EQ(released, 3);
  EXPECT_EQ(jobs->snapshot("/a")->state, Coordinator::JobState::cancelled);
  EXPECT_FALSE(jobs->snapshot("/a")->result.has_value());
  EXPECT_FALSE(jobs->snapshot("/a\n/b").has_value()) << "the multi-root job was discarded";
}

// A real scan's published tree through the verified-duplicates engine, off the main queue.
TEST(DuplicateAnalysisCoordinatorEngineTest, FindsTheCopiesInAScannedTreeAndReleasesTheLeaseAfterwards) {
  TemporaryDirectory root;
  makeDirectory(root / "a");
  root.writeFile("a/one.bin", std::string(70000, 'x'));
  root.writeFile("two.bin", std::string(70000, 'x'));
  root.writeFile("other.bin", std::string(70000, 'y'));
  VolumeActorConfiguration configuration;
  configuration.rootPath = root.path();
  configuration.publishPolicy = PublishPolicy::immediate();
  auto actor = VolumeActor::make(configuration);
  actor->start().get();
  // The snapshot below must hold the whole tree, so the scan has to end before it is taken.
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  const PublishedIndexSnapshot published = actor->publishedIndexSnapshot();

  MainQueue queue;
  auto jobs = DuplicateAnalysisCoordinator::make(queue, Clock::system());
  // Atomic because the engine works off the main queue and the lease may end on another thread.
  std::atomic<int> released = 0;
  EXPECT_EQ(jobs->startAnalysis(published.storage, root.path(), published.version, std::nullopt, {},
                                std::make_unique<SecurityScopeAccessLease>([&] { ++released; })),
            Disposition::started);
  ASSERT_TRUE(queue.drainUntil([&] { return !jobs->isJobRunning(root.path()); }, std::chrono::seconds(60)));
  const auto job = jobs->snapshot(root.path());
  ASSERT_TRUE(job && job->result) << (job && job->error ? rawValue(*job->error) : "no result");
  // All three files are 70000 bytes long, but just the two filled with 'x' match, so equal size
  // alone does not make a group.
  ASSERT_EQ(job->result->groups.size(), 1u);
  EXPECT_EQ(job->result->groups[0].logicalBytesPerObject, 70000);
  EXPECT_EQ(released, 1);
  actor->shutdown().get();
}

}  // namespace
}  // namespace quorrel::testing
