/*
 * Fills a coordinator with mounts, grants, watched actors and fake viewers, then checks what its
 * command-line status list, performance list, privacy-safe export and per-root diagnostics answer.
 * Services and directories are prepared first, make().start() brings the coordinator up, the roots
 * are added next and the answers are read last. Status answers come through a reply that the
 * statuses helper waits for, while the diagnostics calls return their result directly. Lists are
 * compared as whole vectors of root paths, so a missing, doubled or misplaced root fails the
 * comparison.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/json/JsonText.h"
#include "tests/Quorrel/coordinator/CommandLineFixture.h"

namespace quorrel::testing {
namespace {

class AppCoordinatorCLIStatusTest : public CommandLineFixture {
 protected:
  // With no root this asks for the whole list, with a string for that one root. A root the
  // coordinator does not know comes back as an empty vector, not as an error, so callers test for
  // empty(). The lambda captures root by reference and therefore has to run before this method
  // returns.
  std::vector<QuorrelCLIVolumeStatus> statuses(std::optional<std::string> root, bool performance = false) {
    return await<std::vector<QuorrelCLIVolumeStatus>>(
        [&](auto reply) { coordinator->cliVolumeStatuses(root, true, performance, std::move(reply)); });
  }
  // Keeps the order and any repeats of the list it is given, so one comparison with an expected
  // vector checks sorting and uniqueness together.
  static std::vector<std::string> roots(const std::vector<QuorrelCLIVolumeStatus>& listed) {
    std::vector<std::string> paths;
    for (const QuorrelCLIVolumeStatus& status : listed) {
      paths.push_back(status.rootPath);
    }
    return paths;
  }
};

TEST_F(AppCoordinatorCLIStatusTest, EachRootIsListedOnceFromItsLastSourceInPathOrder) {
  directory("/home/me/photos", "/home/me/photos");
  make().start();
  VolumeInfo disk = volume("/mnt/disk");
  coordinator->applyMountedVolumes({disk, volume("/")});
  // /srv is neither mounted nor open in a viewer, so its entry has to come from the watched actor
  // alone.
  FakeVolumeActor& watched = watch("/srv");
  report(watched, VolumeTier::liveLocal, VolumeScanState::complete);
  watched.completeness = QuorrelCLICompletenessReport{};
  // A renamed copy of the same volume: the mount keeps its own name while the viewer says "Shown",
  // so the name in the list tells which source won.
  VolumeInfo shown = disk;
  shown.name = "Shown";
  coordinator->registerViewer(shown, std::make_shared<FakeViewer>(nullptr, "/mnt/disk"));

  const std::vector<QuorrelCLIVolumeStatus> all = statuses(std::nullopt);
  // The mounts were applied as /mnt/disk and then /, so the expected order comes from sorting, not
  // from arrival. /home/me/photos is absent although the directory exists, because nothing has
  // made it a root.
  ASSERT_EQ(roots(all), (std::vector<std::string>{"/", "/mnt/disk", "/srv"}));
  const QuorrelCLIVolumeStatus& plain = all[0];
  EXPECT_FALSE(plain.hasViewer);
  EXPECT_FALSE(plain.scanState.has_value());
  EXPECT_FALSE(plain.lifecycleStatus.has_value());
  EXPECT_EQ(plain.watchState, QuorrelCLIWatchState::snapshot);
  EXPECT_EQ(plain.watchRiskCategory, QuorrelCLIWatchRiskCategory::wholeVolume);
  EXPECT_EQ(all[1].name, "Shown") << "the viewer's information wins";
  EXPECT_TRUE(all[1].hasViewer);
  EXPECT_FALSE(all[1].isWatching) << "a root known only through its viewer is not watched";
  const QuorrelCLIVolumeStatus& live = all[2];
  EXPECT_TRUE(live.isWatching);
  EXPECT_EQ(live.lifecycleStatus, "watching");
  EXPECT_EQ(live.scanState, "complete");
  EXPECT_TRUE(live.completeness.has_value());
  // One statuses() call has run so far, so the actor has been asked once. Keep this check ahead of
  // the further calls below, which may ask the actor again.
  EXPECT_EQ(watched.count("watchPerformanceSnapshot"), 1);

  EXPECT_EQ(roots(statuses("/srv//")), std::vector<std::string>{"/srv"});
  EXPECT_EQ(roots(statuses("/home/me/photos")), std::vector<std::string>{"/home/me/photos"})
      << "an existing folder is described as the resolver sees it";
  // /srv-old shares its first characters with the watched /srv but is another path, and srv is
  // relative. Neither may fall back to the /srv entry.
  EXPECT_TRUE(statuses("/srv-old").empty());
  EXPECT_TRUE(statuses("srv").empty());
}

TEST_F(AppCoordinatorCLIStatusTest, AppStoreBuildsListOnlyKnownRoots) {
  services.distributionMode = DistributionMode::appStore;
  directory("/home/me/photos", "/home/me/photos");
  // No directory or mount is set up for /far, so the name "Far" can reach the list only through
  // the grant.
  grantResources.items().names["/far"] = "Far";
  make().start();
  VolumeInfo disk = volume("/mnt/disk");
  coordinator->applyMountedVolumes({disk});
  grant({"/home/me/docs", "/far", "/mnt/disk"});
  // The directory exists but was not granted, so this mode leaves it out, where the previous test
  // gets an entry for the same path.
  EXPECT_TRUE(statuses("/home/me/photos").empty());
  EXPECT_EQ(roots(statuses("/home/me/docs/")), std::vector<std::string>{"/home/me/docs"});

  disk.name = "Shown";
  coordinator->registerViewer(disk, std::make_shared<FakeViewer>(nullptr, "/mnt/disk"));
  const std::vector<QuorrelCLIVolumeStatus> all = statuses(std::nullopt);
  ASSERT_EQ(roots(all), (std::vector<std::string>{"/far", "/home/me/docs", "/mnt/disk"}))
      << "mounted, authorised and open in a viewer: listed once";
  EXPECT_EQ(all[0].name, "Far");
  EXPECT_EQ(all[0].rootKind, ScanRootKind::directory) << "an authorised root known by its grant alone";
  EXPECT_EQ(all[0].fileSystemType, "");
  EXPECT_FALSE(all[0].supportsLiveUpdates);
  EXPECT_EQ(all[2].name, "Shown") << "the viewer's information wins";
}

TEST_F(AppCoordinatorCLIStatusTest, ScansListAndExportCountOnlyActiveWorkAndDiagnosticsNeedDebug) {
  make().start();
  FakeVolumeActor& idle = watch("/idle");
  report(idle, VolumeTier::liveLocal, VolumeScanState::complete);
  FakeVolumeActor& recovering = watch("/recovering");
  // The scan state is complete, yet the activity is a full recovery. /recovering must still count
  // as active, while /idle, with the same state and no activity, must not.
  report(recovering, VolumeTier::liveLocal, VolumeScanState::complete, VolumeScanActivity::fullRecovery);
  watch("/scanning");
  const std::shared_ptr<FakeViewer> viewer = openFakeViewer("/scanning");
  viewer->pipeline = VolumePipelineDiagnostics::empty();
  const std::shared_ptr<FakeViewer> viewerOnly = openFakeViewer("/viewer-only");
  // This viewer has no watched handle and its scan has finished, so /viewer-only stays out of both
  // the active list and the watched count.
  viewerOnly->state.phase = CoordinatedViewerScanState::Phase::complete;

  const std::vector<QuorrelCLIVolumeStatus> active = coordinator->performanceDiagnostics(false);
  EXPECT_EQ(roots(active), (std::vector<std::string>{"/recovering", "/scanning"}));
  EXPECT_TRUE(active[1].hasViewer) << "a root with a handle and a viewer is listed once";

  const QuorrelCLIPrivacySafeDiagnostics quiet = coordinator->diagnosticsExportPayload(false);
  EXPECT_EQ(quiet.activeScanCount, 2);
  EXPECT_TRUE(quiet.activeTargetDiagnostics.empty());
  EXPECT_EQ(quiet.lifecycleCounts, (std::map<std::string, std::int64_t>{{"scanning", 1}, {"watching", 2}}));
  // /idle, /recovering and /scanning have handles, which makes three. The lifecycle counts above
  // add up to the same three, 1 + 2.
  EXPECT_EQ(quiet.watchedTargetCount, 3);
  EXPECT_EQ(quiet.refreshRate, "standard");

  const QuorrelCLIPrivacySafeDiagnostics debug = coordinator->diagnosticsExportPayload(true);
  // The entries do not name their roots, so position is what identifies them: index 0 is
  // /recovering, which has no viewer, and index 1 is /scanning, which has one.
  ASSERT_EQ(debug.activeTargetDiagnostics.size(), 2u);
  EXPECT_FALSE(debug.activeTargetDiagnostics[0].visualization.has_value());
  EXPECT_TRUE(debug.activeTargetDiagnostics[1].visualization.has_value()) << "the open viewer's own figures";
  const std::string exported = jsonText(debug.toJson());
  for (const char* root : {"/idle", "/recovering", "/scanning", "/viewer-only"}) {
    EXPECT_EQ(exported.find(root), std::string::npos) << root << " named in " << exported;
  }
}

TEST_F(AppCoordinatorCLIStatusTest, DeveloperDiagnosticsFallBackToTheSampleTakenBeforeTheRuntimeWent) {
  // Fixed figures let the timeline sample be compared exactly further down, which real process
  // memory would not allow.
  services.memoryReader = [] { return std::optional(ProcessMemorySnapshot{300, 4000}); };
  make().start();
  FakeVolumeActor& actor = watch("/r");
  report(actor, VolumeTier::snapshot, VolumeScanState::complete);
  // This sample must be taken before releaseScan, since afterwards it is the one place left to
  // learn the actor's identifier from.
  const std::optional<CLIViewerRuntimeSample> before = coordinator->cliViewerRuntimeSample("/r");
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(coordinator->cliViewerRuntimeSample("/r")->actorInstanceID, before->actorInstanceID)
      << "two samples of one actor share its identifier";
  coordinator->releaseScan("/r", "gone", false, false);

  QuorrelCLIViewerControlDiagnostics control;
  control.action = "close";
  const std::optional<QuorrelCLIExactRootDeveloperDiagnostics> diagnostics =
      coordinator->exactRootDeveloperDiagnostics("/r", control, before);
  ASSERT_TRUE(diagnostics.has_value());
  EXPECT_EQ(diagnostics->runtimeSamplePhase, QuorrelCLIDiagnosticSamplePhase::preOperationFallback);
  EXPECT_EQ(diagnostics->runtimePresentAfterOperation, false);
  EXPECT_FALSE(diagnostics->viewerPresent);
  EXPECT_EQ(diagnostics->actorInstanceID, before->actorInstanceID);
  EXPECT_EQ(diagnostics->processMemoryMeasurement, "linux.proc_self_status.rss_anon_shmem_swap");
  ASSERT_TRUE(diagnostics->currentTimelineSample.has_value()) << "a fresh reading, collection on or off";
  EXPECT_EQ(diagnostics->currentTimelineSample->processPhysicalFootprintBytes, 300u);
  EXPECT_EQ(diagnostics->currentTimelineSample->totalSystemBytes, 4000u);
  EXPECT_EQ(diagnostics->control, control);
  // With the runtime gone and no earlier sample handed in there is nothing to describe, so the
  // answer is empty instead of a half-filled record.
  EXPECT_FALSE(coordinator->exactRootDeveloperDiagnostics("/r", control, std::nullopt).has_value());

  openFakeViewer("/v");
  // The same control is used twice with the same outcome and message. Just the action differs,
  // close and then select, so the action alone decides whether the viewer's figures take them.
  control.outcome = QuorrelCLIViewerPublicationState::timedOut;
  control.message = "slow";
  EXPECT_FALSE(coordinator->exactRootDeveloperDiagnostics("/v", control, std::nullopt)->viewer->publicationState)
      << "only a selection hands its outcome to the viewer's figures";
  control.action = "select";
  const auto selected = coordinator->exactRootDeveloperDiagnostics("/v", control, std::nullopt);
  EXPECT_EQ(selected->viewer->publicationState, QuorrelCLIViewerPublicationState::timedOut);
  EXPECT_EQ(selected->viewer->publicationMessage, "slow");
  EXPECT_EQ(selected->runtimeSamplePhase, QuorrelCLIDiagnosticSamplePhase::postOperation);
  EXPECT_TRUE(selected->viewerPresent);
}

}  // namespace
}  // namespace quorrel::testing
