/*
 * Checks the coordinator's command-line actions: resolving a path to a root, aborting, stopping
 * and starting Watch, rescanning and starting scans. A case registers the paths the fake file
 * system knows, starts the coordinator, adds roots, sends an action and compares the reply with
 * the exact refusal expected, or with an empty one when the action is accepted. Besides the reply,
 * the cases look at the handles, the calls the fake actors counted and the paths or leases asked
 * for, because an action may give the right answer and still start or touch too much.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/Quorrel/coordinator/CommandLineFixture.h"

namespace quorrel::testing {
namespace {

using Rejection = CLIVolumeActionRejection;

class AppCoordinatorCommandLineTest : public CommandLineFixture {};

// A case sets exactly one of resolvedRoot and refusal. With neither set, expectResolution would
// dereference an empty refusal.
struct ResolutionCase {
  std::string name;
  std::string requested;
  std::optional<std::string> resolvedRoot;  // the root answered, or
  std::optional<Rejection> refusal;         // the refusal
};

// A fatal assertion returns from this helper alone, so one failing case does not stop the loop
// that calls it. The failure texts read error() or rootURL in just the branch where that side
// exists, since the streamed part is evaluated on failure only.
void expectResolution(const AppCoordinator::RootResolution& answer, const ResolutionCase& tested) {
  if (tested.resolvedRoot) {
    ASSERT_TRUE(answer.has_value()) << tested.name << ": " << answer.error().code;
    EXPECT_EQ(answer->rootURL, *tested.resolvedRoot) << tested.name;
  } else {
    ASSERT_FALSE(answer.has_value()) << tested.name << " resolved to " << answer->rootURL;
    EXPECT_EQ(answer.error(), *tested.refusal) << tested.name;
  }
}

TEST_F(AppCoordinatorCommandLineTest, ARootPathResolvesToThatExactRootOrARefusal) {
  directory("/srv", "/srv");
  directory("/srv/data/sub", "/srv/data/sub");
  // The spelling with the dot is not a known root by its text. The fake resolver gives /srv/data
  // as its real path, and that has to lead back to the watched root.
  directory("/srv/data/.", "/srv/data");
  file("/srv/data/notes.txt");
  hung("/hung");
  make().start();
  coordinator->applyMountedVolumes({volume("/"), volume("/mnt/disk")});
  watch("/srv/data");

  // Trailing slashes are dropped before matching, and refusals carry the trimmed path:
  // /srv/data/// answers /srv/data, // answers /, and /nowhere/ is refused as /nowhere. A parent
  // or child of the watched /srv/data resolves to itself, not to the root that is already watched.
  const std::vector<ResolutionCase> cases = {
      {"the root itself", "/srv/data", "/srv/data", {}},
      {"one trailing slash", "/srv/data/", "/srv/data", {}},
      {"several trailing slashes", "/srv/data///", "/srv/data", {}},
      {"the root volume", "/", "/", {}},
      {"a doubled root slash", "//", "/", {}},
      {"a mounted volume", "/mnt/disk/", "/mnt/disk", {}},
      {"the root's real path", "/srv/data/.", "/srv/data", {}},
      {"a parent is a root of its own", "/srv", "/srv", {}},
      {"a child is a root of its own", "/srv/data/sub", "/srv/data/sub", {}},
      {"a sibling sharing the prefix", "/srv/data-old", {}, Rejection::scanRootNotFound("/srv/data-old")},
      {"a file", "/srv/data/notes.txt", {}, Rejection::scanRootNotDirectory("/srv/data/notes.txt")},
      {"a missing path", "/nowhere/", {}, Rejection::scanRootNotFound("/nowhere")},
      {"a path that did not answer", "/hung", {}, Rejection::scanRootNotFound("/hung")},
      {"a relative path", "srv/data", {}, Rejection::scanRootNotFound("srv/data")},
      {"an empty path", "", {}, Rejection::scanRootNotFound("")},
  };
  for (const ResolutionCase& tested : cases) {
    expectResolution(resolve(tested.requested), tested);
  }
  // Read after the loop, so it covers the lookups of all the cases together.
  const std::vector<std::string> asked = askedPaths();
  EXPECT_EQ(std::ranges::count(asked, "srv/data") + std::ranges::count(asked, ""), 0)
      << "a relative or empty path never reaches the file system";
  EXPECT_EQ(std::ranges::count(asked, "/srv/data/"), 0) << "a known root is answered without asking";
  // The one handle is the /srv/data watched above. A resolution that started a scan would raise
  // the count.
  EXPECT_EQ(coordinator->handles().size(), 1u) << "resolving starts nothing";
}

TEST_F(AppCoordinatorCommandLineTest, AppStoreBuildsResolveOnlyAuthorizedRootsAndHoldTheirLeaseOnlyWhileResolving) {
  services.distributionMode = DistributionMode::appStore;
  directory("/granted/", "/granted");
  directory("/plain", "/plain");
  file("/granted/notes.txt");
  // /refused is granted below but its lease cannot be taken, which separates "not authorised" from
  // "authorised but not accessible now".
  resources.items().refusedURLs.insert("/refused");
  make().start();
  coordinator->applyMountedVolumes({volume("/"), volume("/mnt/disk")});
  grant({"/granted", "/refused", "/mnt/disk"});

  // The refusals differ by what is known of the path. /plain is an existing directory without a
  // grant, so authorisation is asked for, while a file inside a granted folder is reported as no
  // authorised root and not as "not a directory".
  const std::vector<ResolutionCase> cases = {
      {"an authorised folder", "/granted/", "/granted", {}},
      {"a sibling of it", "/granted-old", {}, Rejection::authorizedScanRootNotFound("/granted-old")},
      {"a file inside it", "/granted/notes.txt", {}, Rejection::authorizedScanRootNotFound("/granted/notes.txt")},
      {"an unauthorised directory", "/plain", {}, Rejection::rootAuthorizationRequired("/plain")},
      {"an authorised root whose lease is refused", "/refused", {}, Rejection::rootAccessUnavailable("/refused")},
      {"a mounted volume that is also authorised", "/mnt/disk", "/mnt/disk", {}},
      {"a path that did not answer", "/hung", {}, Rejection::authorizedScanRootNotFound("/hung")},
  };
  for (const ResolutionCase& tested : cases) {
    expectResolution(resolve(tested.requested), tested);
  }
  const std::vector<std::string> calls = resources.calls();
  // Starts and stops are compared with each other and not with a fixed number, so the test does
  // not depend on how many leases the cases take.
  EXPECT_EQ(std::ranges::count(calls, "start /granted"), std::ranges::count(calls, "stop /granted"))
      << "every lease taken while resolving is released";
  EXPECT_EQ(std::ranges::count(calls, "start /mnt/disk"), 0) << "a mounted volume is answered before any lease";
  EXPECT_EQ(std::ranges::count(askedPaths(), "/refused"), 0) << "a refused lease ends the resolution";
  EXPECT_TRUE(coordinator->handles().empty());
}

TEST_F(AppCoordinatorCommandLineTest, AbortAnswersFollowTheActorsOutcome) {
  using AbortOutcome = CoordinatedVolumeActor::ScanAbortOutcome;
  // The notActive outcome alone does not settle the reply. The activity the actor last reported
  // splits it: a targeted recovery gives scanRecoveryActive, no activity gives
  // noAbortableInitialScan.
  struct Case {
    std::string name;
    AbortOutcome outcome;
    std::optional<VolumeScanActivity> activity;
    std::optional<Rejection> expected;
  };
  const std::vector<Case> cases = {
      {"aborted", AbortOutcome::aborted, std::nullopt, std::nullopt},
      {"timed out", AbortOutcome::timedOut, std::nullopt, Rejection::scanAbortTimeout("/r/", "/r")},
      {"recovery running", AbortOutcome::notActive, VolumeScanActivity::targetedRecovery, Rejection::scanRecoveryActive("/r/", "/r")},
      {"nothing to abort", AbortOutcome::notActive, std::nullopt, Rejection::noAbortableInitialScan("/r/", "/r")},
  };
  directory("/r", "/r");
  make().start();
  const auto abort = [&](const std::string& path) {
    // The reply is optional, and an empty one means the abort was accepted. That is what the
    // "aborted" case expects.
    return await<AppCoordinator::Rejection>([&](auto reply) { coordinator->cliAbortScan(path, std::move(reply)); });
  };
  // Has to run before watch("/r") creates a handle, because afterwards the same path would reach
  // the actor.
  EXPECT_EQ(abort("/r"), Rejection::noActiveScan("/r", "/r")) << "an existing folder without a scan";
  FakeVolumeActor& actor = watch("/r");
  for (const Case& tested : cases) {
    actor.abortOutcome = tested.outcome;
    report(actor, VolumeTier::liveLocal, VolumeScanState::complete, tested.activity);
    // Asked with a trailing slash on purpose: the refusal keeps the path as typed, /r/, beside the
    // resolved root, /r.
    EXPECT_EQ(abort("/r/"), tested.expected) << tested.name;
  }
  EXPECT_EQ(actor.count("requestScanAbort"), 4);
}

TEST_F(AppCoordinatorCommandLineTest, StoppingWatchTurnsTheRuntimeIntoADisabledSnapshot) {
  directory("/snap", "/snap");
  make().start();
  const auto stop = [&](const std::string& path) {
    return await<AppCoordinator::Rejection>([&](auto reply) { coordinator->cliStopWatch(path, std::move(reply)); });
  };
  // The folder exists but has no runtime yet, so there is no Watch to stop. The same call succeeds
  // below once a snapshot handle is there.
  EXPECT_EQ(stop("/snap"), Rejection::noLiveWatch("/snap", "/snap"));

  EXPECT_EQ(startScan("/snap"), std::nullopt) << "a scan without Watch runs as a snapshot";
  FakeVolumeActor& snapshotActor = *actors.back();
  EXPECT_EQ(snapshotActor.configuration.tier, VolumeTier::snapshot);
  snapshotActor.disableWatchAnswer = false;  // a snapshot-tier actor has no Watch to turn off
  report(snapshotActor, VolumeTier::snapshot, VolumeScanState::complete);
  const std::shared_ptr<FakeViewer> viewer = openFakeViewer("/snap");
  // The actor answers false here and the stop is accepted all the same, because its tier is
  // snapshot. For /live below, the same false from a live actor becomes a refusal and leaves the
  // handle watching.
  EXPECT_EQ(stop("/snap"), std::nullopt);
  EXPECT_EQ(coordinator->handles().at("/snap").watchState, QuorrelCLIWatchState::disabled);
  EXPECT_EQ(viewer->appliedStatuses.size(), 1u) << "the open viewer shows the same status";

  FakeVolumeActor& live = watch("/live");
  report(live, VolumeTier::liveLocal, VolumeScanState::complete);
  live.disableWatchAnswer = false;
  EXPECT_EQ(stop("/live"), Rejection::liveUpdatesAlreadyStopped("/live", "/live"));
  EXPECT_EQ(coordinator->handles().at("/live").watchState, QuorrelCLIWatchState::watching);
}

// A script that asks for the status as soon as Watch was accepted finds the root watched.
TEST_F(AppCoordinatorCommandLineTest, StartingWatchOnAScannedRootAnswersOnceItsHandleIsLive) {
  directory("/snap", "/snap");
  make().start();
  EXPECT_EQ(startScan("/snap"), std::nullopt);
  FakeVolumeActor& actor = *actors.back();
  report(actor, VolumeTier::snapshot, VolumeScanState::complete);

  // Two layers of optional: the outer one says whether the reply has come, the inner one is empty
  // when Watch was accepted.
  std::optional<AppCoordinator::Rejection> answer;
  coordinator->cliStartWatch("/snap", [&](AppCoordinator::Rejection given) { answer = std::move(given); });
  // The queue is driven by hand instead of through await, because the actor's tier has to change
  // between the enableWatch call and the reply. Setting it earlier would make the handle look live
  // before Watch was asked for.
  ASSERT_TRUE(queue.drainUntil([&] { return actor.count("enableWatch") == 1; }, std::chrono::seconds(20)));
  actor.snapshot.scanStatus.tier = VolumeTier::liveLocal;  // what the actor reports once Watch runs
  ASSERT_TRUE(queue.drainUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
  EXPECT_EQ(*answer, std::nullopt);
  const VolumeActorHandle& handle = coordinator->handles().at("/snap");
  EXPECT_EQ(handle.tier, VolumeTier::liveLocal);
  EXPECT_EQ(handle.watchState, QuorrelCLIWatchState::watching);
  EXPECT_EQ(handle.status, VolumeActorHandleStatus::watching);
}

TEST_F(AppCoordinatorCommandLineTest, RescanGoesToTheInnermostRootAndAHandleBeatsAViewerOfTheSameRoot) {
  directory("/a/b/c", "/a/b/c");
  directory("/x/y", "/x/y");
  file("/a/file");
  directory("/gone", "/gone");
  make().start();
  // Both /a and /a/b contain /a/b/c, and the deeper one must get the rescan. /a/file lies in /a
  // alone, so it goes to the outer actor.
  FakeVolumeActor& outer = watch("/a");
  FakeVolumeActor& inner = watch("/a/b");
  FakeVolumeActor& handleActor = watch("/x");
  openFakeViewer("/x");
  const auto rescan = [&](const std::string& path, std::optional<std::string> root) {
    return await<AppCoordinator::RescanAnswer>(
        [&](auto reply) { coordinator->cliRescan(path, root, std::move(reply)); });
  };

  EXPECT_EQ(rescan("/a/b/c", std::nullopt), VolumeTargetedRescanOutcome::started);
  EXPECT_EQ(inner.count("rescanSubtree /a/b/c"), 1);
  EXPECT_EQ(outer.count("rescanSubtree /a/b/c"), 0);
  EXPECT_EQ(rescan("/a/file", std::nullopt), VolumeTargetedRescanOutcome::started);
  EXPECT_EQ(outer.count("rescanSubtree /a/file"), 1);
  EXPECT_EQ(rescan("/x/y", std::nullopt), VolumeTargetedRescanOutcome::started);
  EXPECT_EQ(handleActor.count("rescanSubtree /x/y"), 1) << "equal roots: the handle's actor";
  EXPECT_EQ(viewerActors.back()->count("rescanSubtree /x/y"), 0);

  // /ab/c starts with the characters of the root /a but lies outside it. Containment has to be
  // judged by whole path components.
  EXPECT_EQ(rescan("/ab/c", std::nullopt).error(), Rejection::rescanScanNotFound("/ab/c", std::nullopt))
      << "a name prefix is not containment";
  // Here the caller names the root. /gone exists but has no scan, so the refusal is "unavailable"
  // for that root and not "not found" for the path.
  EXPECT_EQ(rescan("/gone/f", "/gone").error(), Rejection::rescanScanUnavailable("/gone", "/gone"));
}

TEST_F(AppCoordinatorCommandLineTest, WatchOnANetworkFileSystemIsRefusedAndOpensNoViewer) {
  // The third argument is the file system type. It is what turns Watch down for /net, as /local is
  // started with the same flags and accepted.
  directory("/net", "/net", "nfs4");
  directory("/local", "/local");
  make().start();
  // The refusal has to come before anything is created, hence the checks that no window and no
  // actor exist.
  EXPECT_EQ(startScan("/net", true, true), Rejection::watchUnsupported("/net", "/net"));
  EXPECT_TRUE(presentedViewers.empty());
  EXPECT_TRUE(actors.empty());

  EXPECT_EQ(startScan("/net", false, true), std::nullopt) << "a snapshot scan of it is fine";
  EXPECT_EQ(startScan("/local", true, true), std::nullopt);
  EXPECT_EQ(presentedViewers, (std::vector<std::string>{"/net", "/local"}));
  EXPECT_EQ(coordinator->handles().at("/local").tier, VolumeTier::liveLocal);
  EXPECT_EQ(startScan("/local"), std::nullopt) << "a second start rescans in place";
  // Two actors for three accepted starts: one for /net, one for /local, and the last start reuses
  // the actor of /local.
  EXPECT_EQ(actors.size(), 2u);
  EXPECT_EQ(actors.back()->count("rescan"), 1);
}

}  // namespace
}  // namespace quorrel::testing
