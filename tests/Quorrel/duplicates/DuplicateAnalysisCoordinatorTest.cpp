/*
 * Tests how duplicate-analysis jobs are keyed, reused, replaced, cancelled, evicted and finished.
 * The fixture swaps the real engine for fake runners and holds back the executor's tasks, so a job
 * stays running until runAll() executes the held runs and drains the main queue, which lets their
 * progress and outcomes reach the jobs. Lease releases, activity changes and analytics events are
 * recorded along the way and compared with what each step should have caused. Tests outside the
 * fixture check keys and result reconciliation directly, and one sends a real scan through the
 * default runner.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/duplicates/DuplicateAnalysisCoordinator.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {
namespace {

using Coordinator = DuplicateAnalysisCoordinator;
using Disposition = Coordinator::StartDisposition;
using JobState = DuplicateAnalysisJobState;
using AnalyticsState = AnalyticsEvent::DuplicateAnalysisState;

IndexNode emptyDuplicateRoot() { return IndexNode("r", 0, Timestamp{}, NodeKind::directory, std::nullopt); }

DuplicateAnalysisConfiguration minimumSize(std::int64_t bytes) {
  DuplicateAnalysisConfiguration configuration;
  configuration.minimumLogicalBytes = bytes;
  return configuration;
}

ScanCoverageSnapshot completeScan() {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.filesystemReadability = ScanFilesystemReadability::readable;
  return ScanCoverageSnapshot(fields);
}

// Runs wait in `held` until the test lets them go; each returns what `outcomes` holds for its first
// root (a result naming its roots by default), after reporting `progressPerRun`.
class DuplicateAnalysisCoordinatorTest : public ::testing::Test {
 protected:
  DuplicateAnalysisCoordinatorTest() {
    Coordinator::Runners runners;
    // The configuration and stop token are ignored, so a cancelled run still reports progress and
    // returns a full outcome. That is what lets the tests show that late results are dropped by
    // the coordinator and not by the runner.
    runners.multiRoot = [this](const std::vector<DuplicateAnalysisRootSnapshot>& roots,
                               const DuplicateAnalysisConfiguration&, const Coordinator::ProgressHandler& progress,
                               std::stop_token) -> Coordinator::Outcome {
      progress(progressPerRun);
      // front() on an empty list is undefined, and one test does start with no roots.
      const std::string first = roots.empty() ? "" : roots.front().rootPath;
      if (const auto planned = outcomes.find(first); planned != outcomes.end()) {
        return planned->second;
      }
      DuplicateAnalysisResult result;
      for (const DuplicateAnalysisRootSnapshot& root : roots) {
        result.rootPaths.push_back(root.rootPath);
      }
      return result;
    };
    // Takes its own copy of the multi-root runner, before the set is moved into make(), and wraps
    // the one root in a list, so `outcomes` serves both kinds of start.
    runners.single = [multiRoot = runners.multiRoot](const IndexNode& root, const std::string& path,
                                                     const DuplicateAnalysisConfiguration& configuration,
                                                     const Coordinator::ProgressHandler& progress,
                                                     std::stop_token stop) {
      return multiRoot({{path, root}}, configuration, progress, std::move(stop));
    };
    runners.executor = [this](Task run) { held.push_back(std::move(run)); };
    jobs = Coordinator::make(queue, clock, std::move(runners));
    jobs->setActivityObserver([this](const std::string& key, bool running) {
      activity.push_back(key + (running ? " on" : " off"));
    });
    jobs->setAnalyticsSink([this](const AnalyticsEvent& event) {
      // std::get throws for any other kind of payload, so an unexpected event fails the test.
      events.push_back(std::get<AnalyticsEvent::DuplicateAnalysis>(event.payload));
    });
  }

  void runAll() {
    // The list is emptied before the loop, so a run started meanwhile waits for the next runAll()
    // and cannot disturb the iteration. Draining afterwards lets what the runs posted take effect.
    for (Task& run : std::exchange(held, {})) {
      run();
    }
    queue.drain();
  }
  std::unique_ptr<SecurityScopeAccessLease> lease() {
    return std::make_unique<SecurityScopeAccessLease>([this] { ++released; });
  }
  Coordinator::Leases leases(int count) {
    Coordinator::Leases all;
    for (int index = 0; index < count; ++index) {
      all.push_back(lease());
    }
    return all;
  }
  Disposition startSingle(const std::string& path, std::uint64_t version = 1,
                          DuplicateAnalysisConfiguration configuration = {},
                          std::optional<ScanCoverageSnapshot> coverage = std::nullopt) {
    return jobs->startAnalysis(emptyDuplicateRoot(), path, version, coverage, configuration, lease());
  }
  // One lease per snapshot root, not per requested root: two paths make `released` rise by two
  // when that start is reused or its run ends.
  Disposition startMulti(const std::vector<std::string>& snapshotPaths,
                         std::optional<std::vector<std::string>> requested = std::nullopt,
                         DuplicateAnalysisConfiguration configuration = {}) {
    std::vector<DuplicateAnalysisRootSnapshot> roots;
    for (const std::string& path : snapshotPaths) {
      roots.push_back({path, emptyDuplicateRoot()});
    }
    return jobs->startAnalysis(std::move(roots), requested, configuration,
                               leases(static_cast<int>(snapshotPaths.size())));
  }
  // The job must exist, as the optional is not checked. Looking it up also counts as a use for
  // eviction.
  JobState stateOf(const std::string& path) { return jobs->snapshot(path)->state; }
  std::vector<AnalyticsState> eventStates() const {
    std::vector<AnalyticsState> states;
    for (const auto& event : events) {
      states.push_back(event.state);
    }
    return states;
  }

  MainQueue queue;
  ManualClock clock;
  std::shared_ptr<Coordinator> jobs;
  std::vector<Task> held;
  std::vector<std::string> activity;
  std::vector<AnalyticsEvent::DuplicateAnalysis> events;
  std::map<std::string, Coordinator::Outcome> outcomes;
  // Non-zero, and unlike the coverage figures in the planned result, so a test can tell reported
  // progress from none and from a finished result's.
  DuplicateAnalysisProgress progressPerRun{.visitedNodeCount = 5, .candidateObjectCount = 3};
  int released = 0;
};

TEST(DuplicateAnalysisJobKeysTest, NormalisesPathsAndSortsMultiRootKeys) {
  // A literal "\0" would convert to an empty string. The separator cannot occur in a path, so
  // joined keys stay unambiguous: "/b" and "/a" are sorted and become "/a", NUL, "/b".
  const std::string nul(1, '\0');
  const struct {
    std::vector<std::string> paths;
    std::string key;
  } cases[] = {
      {{}, ""},
      {{"/"}, "/"},
      {{"/Volumes/Data/"}, "/Volumes/Data"},
      {{"/b", "/a"}, "/a" + nul + "/b"},
      {{"/a/", "/b"}, "/a" + nul + "/b"},
      {{"/a", "/a"}, "/a" + nul + "/a"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Coordinator::rootKey(test.paths), test.key) << ::testing::PrintToString(test.paths);
  }
  EXPECT_EQ(Coordinator::normalizedRootPath("/"), "/");
  EXPECT_EQ(Coordinator::normalizedRootPath("/a//b/./"), "/a/b");
  EXPECT_EQ(fromRawValue<JobState>("cancelled"), JobState::cancelled);
  EXPECT_FALSE(fromRawValue<JobState>("Running").has_value());
}

TEST_F(DuplicateAnalysisCoordinatorTest, ASingleRootStartReusesOnlyARunningOrCompletedJobWithTheSameInputs) {
  // Started with a trailing slash and looked up without: both spellings are one job.
  EXPECT_EQ(startSingle("/r/"), Disposition::started);
  const Uuid first = jobs->snapshot("/r")->id;
  EXPECT_EQ(startSingle("/r"), Disposition::reusedActive);
  EXPECT_EQ(released, 1) << "a reused start gives its lease back at once";
  EXPECT_EQ(held.size(), 1u) << "and starts no run";
  EXPECT_EQ(events.size(), 1u) << "and reports nothing";
  runAll();
  EXPECT_EQ(released, 2) << "the run's lease ends with its run";
  EXPECT_EQ(startSingle("/r"), Disposition::reusedCompleted);
  EXPECT_EQ(jobs->snapshot("/r")->id, first);

  // Rows build on each other: every start differs from the job before it in one input alone. First
  // the minimum size changes, then the version goes from 1 to 2, then the coverage from absent to
  // complete.
  const struct {
    const char* what;
    std::uint64_t version;
    DuplicateAnalysisConfiguration configuration;
    std::optional<ScanCoverageSnapshot> coverage;
  } replacing[] = {
      {"another minimum size", 1, minimumSize(2048), std::nullopt},
      {"a republished tree", 2, minimumSize(2048), std::nullopt},
      {"coverage now known", 2, minimumSize(2048), completeScan()},
  };
  for (const auto& test : replacing) {
    const Uuid before = jobs->snapshot("/r")->id;
    EXPECT_EQ(startSingle("/r", test.version, test.configuration, test.coverage), Disposition::started) << test.what;
    EXPECT_NE(jobs->snapshot("/r")->id, before) << test.what;
    EXPECT_FALSE(jobs->snapshot("/r")->result.has_value()) << test.what;
    runAll();
  }

  outcomes["/f"] = std::unexpected(DuplicateAnalysisError::invalidConfiguration);
  for (const char* path : {"/c", "/f"}) {
    startSingle(path);
    if (std::string(path) == "/c") {
      // Cancelled before its run executes; the run then still returns a result, which must not
      // make the job reusable.
      jobs->cancelJob("/c");
    }
    runAll();
    EXPECT_EQ(startSingle(path), Disposition::started) << path << ": cancelled and failed jobs are never reused";
  }
}

TEST_F(DuplicateAnalysisCoordinatorTest, MultiRootKeysIgnoreOrderAndSlashesAndOneRootSharesTheSingleKey) {
  EXPECT_EQ(startMulti({"/a", "/b"}), Disposition::started);
  EXPECT_EQ(startMulti({"/b/", "/a"}, std::nullopt, minimumSize(1)), Disposition::reusedActive)
      << "reused while running whatever the configuration";
  // Both are the second start's leases; the first start's two are still held by its waiting run.
  EXPECT_EQ(released, 2);
  EXPECT_EQ(jobs->snapshot(std::vector<std::string>{"/b", "/a"})->rootPaths, (std::vector<std::string>{"/a", "/b"}));
  runAll();
  EXPECT_EQ(startMulti({"/a", "/b"}), Disposition::started) << "a multi-root start never reuses a finished job";
  runAll();

  startSingle("/one", 4, {}, completeScan());
  EXPECT_EQ(startMulti({"/one/"}), Disposition::reusedActive) << "one root in a list is that root's job";
  runAll();
  // The single start replaces the running list job, so the last events are started, cancelled,
  // started: the cancel is reported before the new start.
  EXPECT_EQ(startMulti({"/two"}), Disposition::started);
  EXPECT_EQ(startSingle("/two", 4, {}, completeScan()), Disposition::started)
      << "the list's version 0 and absent coverage never match a published tree";
  EXPECT_EQ(eventStates().back(), AnalyticsState::started);
  EXPECT_EQ(events[events.size() - 2].state, AnalyticsState::cancelled) << "the replaced run is reported cancelled";
}

TEST_F(DuplicateAnalysisCoordinatorTest, KeepsEightFinishedJobsEvictingTheLeastRecentlyUsedThenByKey) {
  // Jobs finished one second apart, "/j0" first; "/k" and "/j1" finish at the same moment.
  for (int index = 0; index < 8; ++index) {
    if (index == 1) {
      // "/k" starts before "/j1" in the same second, so breaking the tie by start order would
      // evict "/k" and fail the check below. Finish times in seconds: "/j0" at 0, "/k" and "/j1"
      // at 1, "/j2" at 2, up to "/j7" at 7.
      startSingle("/k");
    }
    startSingle("/j" + std::to_string(index));
    runAll();
    clock.advance(std::chrono::seconds(1));
  }
  ASSERT_EQ(jobs->jobs().size(), 8u) << "the ninth finished job evicted one";
  // jobs() is used for these checks since snapshot() would refresh the job's access time and
  // change who goes next.
  EXPECT_FALSE(jobs->jobs().contains("/j0")) << "the oldest access goes";

  startSingle("/n1");
  runAll();
  EXPECT_FALSE(jobs->jobs().contains("/j1")) << "a tie goes by key: /j1 before /k";
  EXPECT_TRUE(jobs->jobs().contains("/k"));

  // This moves "/k" from second 1 to second 8, so "/j2", last used at 2, becomes the oldest.
  jobs->snapshot("/k");  // a window keeps looking at it
  clock.advance(std::chrono::seconds(1));
  startSingle("/n2");
  runAll();
  EXPECT_TRUE(jobs->jobs().contains("/k")) << "a looked-up job survives";
  EXPECT_FALSE(jobs->jobs().contains("/j2"));

  for (int index = 0; index < 10; ++index) {
    startSingle("/running" + std::to_string(index));
  }
  EXPECT_EQ(jobs->runningRootKeys().size(), 10u) << "running jobs are never counted nor evicted";
}

TEST_F(DuplicateAnalysisCoordinatorTest, CancelsEveryJobInvolvingARootAndDiscardsARunningJobAfterReportingIt) {
  // Three jobs with four leases: the pair, "/Volumes/A" alone, and "/Volumes/C". Cancelling by
  // root normalises the path and reaches the first two.
  startMulti({"/Volumes/A", "/Volumes/B"});
  startSingle("/Volumes/A");
  startSingle("/Volumes/C");
  jobs->cancelJobs("/Volumes/A/");
  EXPECT_EQ(jobs->runningRootKeys(), std::vector<std::string>{"/Volumes/C"});
  EXPECT_EQ(stateOf("/Volumes/A"), JobState::cancelled);
  EXPECT_EQ(jobs->snapshot(std::vector<std::string>{"/Volumes/B", "/Volumes/A"})->state, JobState::cancelled);
  EXPECT_EQ(released, 0) << "a cancelled run keeps its leases until it stops reading";

  jobs->cancelJob("/Volumes/C/");
  EXPECT_TRUE(jobs->isJobRunning("/Volumes/C")) << "a cancel takes the key as it is";

  activity.clear();
  events.clear();
  // Unlike cancelJob above, a discard normalises its path, so the trailing slash still finds the
  // job.
  jobs->discardJob("/Volumes/C/");
  EXPECT_EQ(activity, std::vector<std::string>{"/Volumes/C off"});
  EXPECT_EQ(eventStates(), std::vector<AnalyticsState>{AnalyticsState::cancelled});
  EXPECT_FALSE(jobs->snapshot("/Volumes/C").has_value());
  jobs->discardJob("/Volumes/A");
  EXPECT_EQ(events.size(), 1u) << "discarding a finished job reports nothing";

  runAll();
  // Two from the pair and one from each single run, including the runs whose jobs were discarded.
  EXPECT_EQ(released, 4);
  EXPECT_EQ(jobs->jobs().size(), 1u) << "late outcomes of cancelled and discarded runs change nothing";
  EXPECT_EQ(jobs->jobs().begin()->second.state, JobState::cancelled);
}

TEST_F(DuplicateAnalysisCoordinatorTest, TheIntakeTurnsOutcomesIntoTerminalJobsAndIgnoresStaleRuns) {
  // The group count (2) and the count before the limit (40) differ, so the checks can tell which
  // one the progress and the event use.
  DuplicateAnalysisResult found;
  found.groups.resize(2);
  found.groups[0].physicalAllocation = DuplicatePhysicalAllocation{0, 3 << 20};
  found.verifiedGroupCountBeforeLimit = 40;
  found.coverage.visitedNodeCount = 12;
  found.coverage.candidateObjectCount = 150;
  found.coverage.fullyHashedBytes = 99;
  outcomes["/done"] = found;
  outcomes["/broken"] = std::unexpected(DuplicateAnalysisError::invalidConfiguration);
  // The run reports a cancel nobody asked the coordinator for; it must end as cancelled, not
  // failed.
  outcomes["/stopped"] = std::unexpected(DuplicateAnalysisError::cancelled);

  startSingle("/done");
  startSingle("/broken");
  startSingle("/stopped");
  // Advanced between start and finish, so the jobs last 12 seconds.
  clock.advance(std::chrono::seconds(12));
  events.clear();
  runAll();

  const auto done = jobs->snapshot("/done");
  EXPECT_EQ(done->state, JobState::completed);
  EXPECT_EQ(done->progress, (DuplicateAnalysisProgress{.phase = DuplicateAnalysisPhase::complete,
                                                       .visitedNodeCount = 12,
                                                       .candidateObjectCount = 150,
                                                       .fullyHashedBytes = 99,
                                                       .verifiedGroupCount = 2}))
      << "the groups kept, not the count before the limit";
  EXPECT_EQ(done->finishedAt, clock.now());
  const auto broken = jobs->snapshot("/broken");
  EXPECT_EQ(broken->state, JobState::failed);
  EXPECT_EQ(broken->failureMessage, "Duplicate analysis could not be completed.");
  EXPECT_EQ(broken->progress, progressPerRun) << "the last progress stays";
  EXPECT_EQ(stateOf("/stopped"), JobState::cancelled);
  EXPECT_FALSE(jobs->snapshot("/stopped")->failureMessage.has_value());

  ASSERT_EQ(events.size(), 3u);
  const auto completed = std::ranges::find(events, AnalyticsState::completed, &AnalyticsEvent::DuplicateAnalysis::state);
  ASSERT_NE(completed, events.end());
  // Twelve seconds fall under one minute and 150 candidates into the hundreds. Eleven to one
  // hundred cannot come from the two groups kept, so the event does not use the limited count.
  EXPECT_EQ(*completed, (AnalyticsEvent::DuplicateAnalysis{AnalyticsState::completed,
                                                           AnalyticsEvent::DurationBucket::underOneMinute,
                                                           AnalyticsEvent::CountBucket::hundreds,
                                                           AnalyticsEvent::CountBucket::elevenToOneHundred,
                                                           AnalyticsEvent::SizeBucket::underOneGigabyte}));
  EXPECT_EQ(std::ranges::count(eventStates(), AnalyticsState::failed), 1);
  EXPECT_EQ(std::ranges::count(eventStates(), AnalyticsState::cancelled), 1);

  // A replaced run's late progress and outcome change nothing; a result after a cancel stays
  // cancelled.
  startSingle("/replaced", 1);
  startSingle("/replaced", 2);
  // The front of `held` is the version 1 run, already replaced by version 2. Running it alone
  // leaves the new job untouched: had its progress got through, the visited count would be 5.
  Task replacedRun = std::move(held.front());
  held.erase(held.begin());
  replacedRun();
  queue.drain();
  EXPECT_EQ(jobs->snapshot("/replaced")->progress, DuplicateAnalysisProgress{});
  EXPECT_EQ(stateOf("/replaced"), JobState::running);
  runAll();
  EXPECT_EQ(stateOf("/replaced"), JobState::completed);
}

TEST_F(DuplicateAnalysisCoordinatorTest, ARunFinishingAfterTheKeeperIsGoneStillReleasesItsLeasesOnce) {
  startMulti({"/a", "/b"});
  startSingle("/c");
  // The waiting runs own the leases, so they must release them even with no coordinator left to
  // take their outcome.
  jobs.reset();
  runAll();
  EXPECT_EQ(released, 3);
}

TEST_F(DuplicateAnalysisCoordinatorTest, UnknownKeysAndEmptyListsChangeNothingAndShutdownCancelsEveryRun) {
  jobs->cancelJob("/nowhere");
  jobs->discardJob("/nowhere");
  EXPECT_FALSE(jobs->snapshot("/nowhere").has_value());
  EXPECT_TRUE(events.empty());

  // No roots still makes a job, under the empty key and with no leases, so the single release at
  // the end belongs to "/a".
  EXPECT_EQ(startMulti({}), Disposition::started);
  EXPECT_EQ(jobs->jobs().begin()->first, "");
  EXPECT_EQ(jobs->jobs().begin()->second.rootPath, "");
  startSingle("/a");
  jobs->cancelRunningJobs();
  EXPECT_TRUE(jobs->runningRootKeys().empty());
  EXPECT_EQ(stateOf("/a"), JobState::cancelled);
  runAll();
  EXPECT_EQ(released, 1);
  // The empty key leaves just " on" and " off". The late outcomes add no second off.
  EXPECT_EQ(activity, (std::vector<std::string>{" on", "/a on", " off", "/a off"}));
}

TEST(DuplicateAnalysisReconcileTest, AccountsForEveryRequestedRootWhenSomeHadNoSnapshot) {
  DuplicateAnalysisResult engine;
  engine.rootPath = "/Volumes/A";
  engine.rootPaths = {"/Volumes/A"};
  engine.groups.resize(3);
  engine.verifiedGroupCountBeforeLimit = 7;
  // The first outcome spells its root with a trailing slash and the second names a root nobody
  // requested.
  engine.rootOutcomes = {{"/Volumes/A/", DuplicateAnalysisRootStatus::unavailable, "not local"},
                         {"/Volumes/Z", DuplicateAnalysisRootStatus::included, std::nullopt}};

  // Returned unchanged, the "/Volumes/Z" outcome included: results are rewritten when a requested
  // root, compared after normalising, has no snapshot.
  EXPECT_EQ(Coordinator::reconcileMultiRootResult(engine, {"/Volumes/A"}, {"/Volumes/A/"}), engine)
      << "every requested root had a snapshot";

  // "/Volumes/A" keeps the engine's outcome, matched despite the slash; "/Volumes/B" had no
  // snapshot and becomes unavailable; "/Volumes/C" had one but no outcome and counts as included;
  // "/Volumes/Z" is dropped.
  const DuplicateAnalysisResult reconciled =
      Coordinator::reconcileMultiRootResult(engine, {"/Volumes/A", "/Volumes/B", "/Volumes/C"},
                                            {"/Volumes/A", "/Volumes/C"});
  EXPECT_EQ(reconciled.rootPath, "/Volumes/A");
  EXPECT_EQ(reconciled.rootPaths, (std::vector<std::string>{"/Volumes/A", "/Volumes/B", "/Volumes/C"}));
  EXPECT_EQ(reconciled.rootOutcomes,
            (std::vector<DuplicateAnalysisRootOutcome>{
                {"/Volumes/A/", DuplicateAnalysisRootStatus::unavailable, "not local"},
                {"/Volumes/B", DuplicateAnalysisRootStatus::unavailable,
                 std::string(DuplicateAnalysisRootOutcome::unavailableRootMessage)},
                {"/Volumes/C", DuplicateAnalysisRootStatus::included, std::nullopt}}));
  EXPECT_EQ(reconciled.groups.size(), 3u);
  EXPECT_EQ(reconciled.verifiedGroupCountBeforeLimit, 7);
  EXPECT_FALSE(reconciled.coverage.isComplete);
}

// The default runner: a real scan's published tree through the engine, off the main queue.
TEST(DuplicateAnalysisCoordinatorEngineTest, TheDefaultRunnerFindsExactlyThePlantedCopiesAndReleasesTheLease) {
  TemporaryDirectory root;
  makeDirectory(root / "a");
  root.writeFile("a/one.bin", std::string(70000, 'x'));
  root.writeFile("two.bin", std::string(70000, 'x'));
  root.writeFile("a/three.bin", std::string(90000, 'z'));
  root.writeFile("four.bin", std::string(90000, 'z'));
  // Same size as the "x" pair but other content, so grouping by size alone would put three files
  // together.
  root.writeFile("other.bin", std::string(70000, 'y'));
  VolumeActorConfiguration configuration;
  configuration.rootPath = root.path();
  configuration.publishPolicy = PublishPolicy::immediate();
  auto actor = VolumeActor::make(configuration);
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  const PublishedIndexSnapshot published = actor->publishedIndexSnapshot();

  MainQueue queue;
  auto jobs = DuplicateAnalysisCoordinator::make(queue, Clock::system());
  // Atomic, since the lease may be released off the thread running this test.
  std::atomic<int> released = 0;
  EXPECT_EQ(jobs->startAnalysis(published.storage, root.path(), published.version, std::nullopt, {},
                                std::make_unique<SecurityScopeAccessLease>([&] { ++released; })),
            Disposition::started);
  ASSERT_TRUE(queue.drainUntil([&] { return !jobs->isJobRunning(root.path()); }, std::chrono::seconds(60)));
  const auto job = jobs->snapshot(root.path());
  ASSERT_TRUE(job && job->result) << (job ? std::string(rawValue(job->state)) : "no job");
  EXPECT_EQ(job->state, JobState::completed);
  std::vector<std::vector<std::string>> groups;
  for (const VerifiedDuplicateGroup& group : job->result->groups) {
    std::vector<std::string> paths;
    for (const DuplicateCandidateObject& object : group.objects) {
      for (const std::string& path : object.paths) {
        paths.push_back(path.substr(root.path().size()));
      }
    }
    std::ranges::sort(paths);
    groups.push_back(paths);
  }
  std::ranges::sort(groups);
  EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"/a/one.bin", "/two.bin"}, {"/a/three.bin", "/four.bin"}}));
  // Waited for, since the release can come after the job has finished and the callback writes to a
  // local of this test.
  EXPECT_TRUE(queue.drainUntil([&] { return released == 1; }, std::chrono::seconds(10)));
  actor->shutdown().get();
}

}  // namespace
}  // namespace quorrel::testing
