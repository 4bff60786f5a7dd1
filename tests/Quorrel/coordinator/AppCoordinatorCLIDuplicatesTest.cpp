/*
 * Checks the coordinator calls that look up a scan, search it for duplicates, cancel that search
 * and reveal a member file. Most scans here are open only in a viewer, backed by a fake actor
 * whose status and published tree the test sets. Starting an analysis asks those actors for their
 * state and then holds the run until finishDuplicateRuns() ends it, so a test can look at a job in
 * between. Access leases are followed through the "start" and "stop" calls that the fake resources
 * record for each path.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/Quorrel/coordinator/CommandLineFixture.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {
namespace {

using Disposition = DuplicateAnalysisCoordinator::StartDisposition;

class AppCoordinatorCLIDuplicatesTest : public CommandLineFixture {
 protected:
  // A scan opened only through a viewer, whose actor reports `scanState` and has published a tree.
  FakeVolumeActor& viewerScan(const std::string& path, VolumeScanState scanState = VolumeScanState::complete,
                              std::optional<VolumeScanActivity> activity = std::nullopt) {
    openFakeViewer(path);
    FakeVolumeActor& actor = *viewerActors.back();
    actor.snapshot.scanStatus.scanState = scanState;
    // The initial scan counts as complete for every state but scanning. A scan whose first pass
    // was aborted therefore needs this field changed afterwards.
    actor.snapshot.scanStatus.initialScanState =
        scanState == VolumeScanState::scanning ? VolumeScanState::scanning : VolumeScanState::complete;
    actor.snapshot.scanStatus.scanActivity = activity;
    // The 7 is the version that a snapshot of this scan later reports as its published version.
    actor.published = PublishedIndexSnapshot{emptyTree(), 7, 1};
    return actor;
  }
  // This waits for the reply, so it doesn't suit a test that holds an actor's replies back and has
  // to act in the meantime.
  AppCoordinator::DuplicateStart start(const std::vector<std::string>& paths) {
    return await<AppCoordinator::DuplicateStart>(
        [&](auto reply) { coordinator->startDuplicateAnalysis(paths, {}, std::move(reply)); });
  }
  int leaseCalls(const std::string& call) { return static_cast<int>(std::ranges::count(resources.calls(), call)); }
};

TEST_F(AppCoordinatorCLIDuplicatesTest, AScanOpenOnlyInAViewerIsQueriedAndAnalysed) {
  make().start();
  viewerScan("/v");
  // The trailing slash is dropped before roots are compared, so "/v/" finds the scan of "/v" and
  // the snapshot names it without the slash.
  const std::optional<CLIInvestigationSnapshot> snapshot = await<std::optional<CLIInvestigationSnapshot>>(
      [&](auto reply) { coordinator->cliInvestigationSnapshot("/v/", std::move(reply)); });
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->rootPath, "/v");
  EXPECT_EQ(snapshot->publishedVersion, 7u);

  EXPECT_EQ(start({"/v/"}), Disposition::started);
  EXPECT_EQ(start({"/v"}), Disposition::reusedActive);
  finishDuplicateRuns();
  EXPECT_EQ(start({"/v"}), Disposition::reusedCompleted) << "the same tree, already analysed";
  // Four starts named a root or none at all, yet a single run was made: the second start joined
  // the active job and the third took its finished result.
  EXPECT_EQ(duplicateRunRoots, (std::vector<std::vector<std::string>>{{"/v"}}));
  EXPECT_EQ(start({}).error(), DuplicateAnalysisRequestFailure::noRoots());
}

// Keeps what the coordinator records into the app's analytics.
class RecordingAnalytics final : public AnalyticsEventRecorder {
 public:
  void record(const AnalyticsEvent& event, std::function<void()> delivered) override {
    events.push_back(event);
    // The callback may be empty, and calling an empty std::function throws. When there is one, it
    // is called at once, as if the event had been delivered.
    if (delivered) {
      delivered();
    }
  }
  std::vector<AnalyticsEvent> events;
};

TEST_F(AppCoordinatorCLIDuplicatesTest, ScanStartsAndDuplicateAnalysesReachTheAppsAnalytics) {
  const auto recorded = std::make_shared<RecordingAnalytics>();
  services.analyticsController = recorded;
  make().start();
  watch("/w");
  viewerScan("/v");
  ASSERT_EQ(start({"/v"}), Disposition::started);
  finishDuplicateRuns();
  std::vector<std::string> kinds;
  // Events are reduced to short texts in the order they were recorded, and other kinds are
  // ignored. The viewer's scan adds no entry of its own; the one scan start comes from watch().
  for (const AnalyticsEvent& event : recorded->events) {
    if (const auto* started = std::get_if<AnalyticsEvent::ScanStarted>(&event.payload)) {
      kinds.push_back(started->tier == AnalyticsEvent::ScanTier::liveLocal ? "scan started live" : "scan started");
    } else if (const auto* duplicates = std::get_if<AnalyticsEvent::DuplicateAnalysis>(&event.payload)) {
      kinds.push_back("duplicates " + std::string(rawValue(duplicates->state)));
    }
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"scan started live", "duplicates started", "duplicates completed"}));
}

TEST_F(AppCoordinatorCLIDuplicatesTest, AnActorSharedByAHandleAndAViewerIsAskedOnceAndOnlyExactRootsMatch) {
  make().start();
  FakeVolumeActor& shared = watch("/s");
  // The same actor is now reachable through a handle and through a viewer, so a search of both
  // must recognise it and not ask it twice.
  coordinator->registerViewer(localFolder("/s"), std::make_shared<FakeViewer>(actors.back(), "/s"));
  const auto snapshotOf = [&](const std::string& path) {
    return await<std::optional<CLIInvestigationSnapshot>>(
        [&](auto reply) { coordinator->cliInvestigationSnapshot(path, std::move(reply)); });
  };
  EXPECT_FALSE(snapshotOf("/s/inner").has_value()) << "a folder inside a scan is no scan root";
  EXPECT_EQ(shared.count("scanStatus"), 1);
  EXPECT_EQ(start({"/elsewhere"}).error(), DuplicateAnalysisRequestFailure::scanNotFound());
}

TEST_F(AppCoordinatorCLIDuplicatesTest, OnlyAnIdleCompleteScanIsAnalysed) {
  make().start();
  viewerScan("/recovering", VolumeScanState::complete, VolumeScanActivity::targetedRecovery);
  viewerScan("/scanning", VolumeScanState::scanning, VolumeScanActivity::initial);
  FakeVolumeActor& aborted = viewerScan("/aborted", VolumeScanState::aborted);
  // The helper marked the initial scan as complete, which would describe a scan that finished once
  // and was aborted later.
  aborted.snapshot.scanStatus.initialScanState = VolumeScanState::aborted;
  EXPECT_EQ(start({"/recovering"}).error().code, "duplicate_scan_active");
  EXPECT_EQ(start({"/scanning"}).error().code, "duplicate_scan_active");
  EXPECT_EQ(start({"/aborted"}).error().code, "duplicate_scan_incomplete");
  // A single root reports its own reason. With several roots, and none of them ready, one common
  // failure is given instead.
  EXPECT_EQ(start({"/scanning", "/aborted"}).error(), DuplicateAnalysisRequestFailure::noRootsReady());
  EXPECT_TRUE(heldDuplicateRuns.empty());
}

TEST_F(AppCoordinatorCLIDuplicatesTest, AnAuthorizationChangeWhileWaitingStartsNothingAndHoldsNoLease) {
  services.distributionMode = DistributionMode::appStore;
  make().start();
  grant({"/a", "/b"});
  viewerScan("/a");
  FakeVolumeActor& b = viewerScan("/b");
  for (const bool multiRoot : {false, true}) {
    // With the status reply of /b held back, the start stays pending, which leaves time to change
    // the authorizations before it goes on.
    b.holdReplies = true;
    std::optional<AppCoordinator::DuplicateStart> answer;
    const std::vector<std::string> paths = multiRoot ? std::vector<std::string>{"/a", "/b"} : std::vector<std::string>{"/b"};
    coordinator->startDuplicateAnalysis(paths, {}, [&](AppCoordinator::DuplicateStart given) { answer = std::move(given); });
    // The actor's calls add up over both rounds, so the first round waits for one status request
    // and the second for two.
    ASSERT_TRUE(queue.drainUntil([&] { return b.count("scanStatus") == (multiRoot ? 2 : 1); }, std::chrono::seconds(20)));
    // The released path has nothing to do with the requested roots, yet it is enough to make the
    // pending start give up.
    coordinator->releaseScan("/unrelated", "gone", false, false);  // authorisations changed meanwhile
    b.releaseHeldReplies();
    ASSERT_TRUE(queue.drainUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(answer->error(), DuplicateAnalysisRequestFailure::locationsChanged()) << multiRoot;
    EXPECT_EQ(leaseCalls("start /b"), 0) << multiRoot;
  }
  // Only the second round names /a. Its lease was taken before /b answered, so giving up has to
  // return it.
  EXPECT_EQ(leaseCalls("start /a"), 1) << "the first root was prepared";
  EXPECT_EQ(leaseCalls("stop /a"), 1) << "and its lease let go";
  EXPECT_TRUE(heldDuplicateRuns.empty());
}

TEST_F(AppCoordinatorCLIDuplicatesTest, AMultiRootSearchLeavesOutARootStillScanningAndItsJobOwnsTheLeases) {
  services.distributionMode = DistributionMode::appStore;
  make().start();
  grant({"/r1", "/r2", "/r3"});
  viewerScan("/r1");
  viewerScan("/r2", VolumeScanState::scanning, VolumeScanActivity::initial);
  viewerScan("/r3");
  // /r2 is still scanning and is left out without failing the request. The run gets /r1 and /r3,
  // the latter without its slash, and takes two leases that are returned only when the run
  // finishes.
  EXPECT_EQ(start({"/r1", "/r2", "/r3/"}), Disposition::started);
  EXPECT_EQ(leaseCalls("start /r1") + leaseCalls("start /r3"), 2);
  EXPECT_EQ(leaseCalls("start /r2"), 0);
  EXPECT_EQ(leaseCalls("stop /r1"), 0) << "held while the job reads";
  finishDuplicateRuns();
  EXPECT_EQ(duplicateRunRoots, (std::vector<std::vector<std::string>>{{"/r1", "/r3"}}));
  EXPECT_EQ(leaseCalls("stop /r1") + leaseCalls("stop /r3"), 2);

  EXPECT_EQ(start({"/unauthorised"}).error(), DuplicateAnalysisRequestFailure::scanNotFound());
  // This root has an open viewer, so its scan is found and the start fails later, on access. The
  // path before it had no scan at all and failed as not found.
  viewerScan("/plain");
  EXPECT_EQ(start({"/plain"}).error(), DuplicateAnalysisRequestFailure::accessUnavailable())
      << "a root without a grant gets a context that grants nothing";
}

TEST_F(AppCoordinatorCLIDuplicatesTest, CancellingByAPathWithATrailingSlashStopsThatRootsJob) {
  make().start();
  viewerScan("/c");
  ASSERT_EQ(start({"/c"}), Disposition::started);
  coordinator->cancelDuplicateAnalysis("/c/");
  const auto job = coordinator->duplicateAnalysisCoordinator().snapshot("/c");
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->state, DuplicateAnalysisCoordinator::JobState::cancelled);
  // The run was still held when the job was cancelled. Letting it end now must not turn the
  // cancelled job into a completed one.
  finishDuplicateRuns();
  EXPECT_EQ(coordinator->duplicateAnalysisCoordinator().snapshot("/c")->state,
            DuplicateAnalysisCoordinator::JobState::cancelled)
      << "a run that ends after its cancellation changes nothing";
}

TEST_F(AppCoordinatorCLIDuplicatesTest, AMemberIsRevealedUnderItsRootsContextEvenWithOnlyAViewer) {
  // The member is a real file on disk, and its root is opened through a viewer only, with no
  // watch.
  TemporaryDirectory root;
  const std::string member = root.writeFile("copy.txt", "same");
  make().start();
  openFakeViewer(root.path());
  std::vector<std::string> revealed;
  const auto reveal = [&](const std::string& rootPath) {
    return await<std::expected<ActionOutcome, ActionError>>([&](auto reply) {
      coordinator->performDuplicateFileAction(
          member, rootPath, [&](const std::string& shown) { revealed.push_back(shown); }, std::move(reply));
    });
  };
  EXPECT_TRUE(reveal(root.path() + "/").has_value());
  EXPECT_EQ(revealed, std::vector<std::string>{member});
  const ActionError unavailable = ActionError::of(ActionErrorCode::operationAccessUnavailable);
  // The member is the same file as before and only the root differs, so the refusal comes from the
  // root having no open scan.
  EXPECT_EQ(reveal("/elsewhere").error(), unavailable);
  coordinator->shutDown([] {});
  EXPECT_EQ(reveal(root.path()).error(), unavailable) << "nothing is revealed while shutting down";
  // Neither refused call reached the reveal callback, so the first reveal is still the only one.
  EXPECT_EQ(revealed.size(), 1u);
}

}  // namespace
}  // namespace quorrel::testing
