/*
 * Checks how the coordinator guards locations whose scans were paused after repeated exits, and
 * how it keeps the attempt records behind that guard. A start is first admitted or refused, an
 * admitted one writes its attempt to disk before the actor starts, and later statuses or rescan
 * outcomes change or end that attempt. Two plain tests cover the location keys and the moving of
 * exclusion paths; the others run a coordinator with a scripted warning answer. Evidence is stored
 * with pause() before make(), and the flush and drain helpers decide when disk writes and queued
 * starts take effect, so their place in a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/crypto/Sha256.h"
#include "tests/Quorrel/coordinator/CrashLoopCoordinatorFixture.h"

namespace quorrel::testing {
namespace {

using Decision = ScanCrashLoopWarningDecision;
using Source = AnalyticsEvent::ScanSource;
using Rejection = CLIVolumeActionRejection;

// Builds the expected key on its own from the identity text, so the tests pin that text. The
// length is fixed: 7 characters of prefix and 64 hex digits make 71.
std::string sha256Key(const std::string& identity) {
  return "sha256:" + sha256Hex(identity);
}

VolumeInfo disk(const std::string& path, std::optional<std::string> uuid) {
  return VolumeInfo::make(path, ScanRootKind::volume, std::nullopt, "Data", true, false, true, true, "ext4",
                          std::move(uuid));
}

// A directory on the volume mounted at /, unlike disk(), which is a volume itself. The UUID is
// that of the volume the folder lies on.
VolumeInfo folderOn(const std::string& path, std::optional<std::string> uuid) {
  return VolumeInfo::make(path, ScanRootKind::directory, "/", "Projects", true, false, false, true, "ext4",
                          std::move(uuid));
}

// Dereferences the target without a check, so it may be used just for locations that have one. A
// relative or overlong path has none and must be tested through scanCrashLoopTarget itself.
std::string keyOf(const VolumeInfo& volume) { return ScanCrashLoopAttempts::scanCrashLoopTarget(volume)->stableKey; }

TEST(ScanCrashLoopTargetTest, KeysFollowTheVolumeAcrossMountsAndTheFolderAcrossSpellings) {
  const std::string uuid = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
  // Two differences at once, the mount path Data or Data1 and the case of the UUID, must both drop
  // out of the key. The next check shows how: the hashed text holds the UUID in upper case and no
  // path.
  EXPECT_EQ(keyOf(disk("/media/u/Data", uuid)), keyOf(disk("/media/u/Data1", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427")))
      << "a remounted volume, its UUID in either case";
  EXPECT_EQ(keyOf(disk("/media/u/Data", uuid)), sha256Key("volume:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
  EXPECT_NE(keyOf(disk("/media/u/Stick", "ABCD-1234")), keyOf(disk("/media/u/Stick", "abcd-1234")))
      << "a serial that is not a UUID is taken as given";
  // Without a UUID the mount path is all there is to go by, and the prefix volume-path keeps such
  // a key apart from one made of a UUID.
  EXPECT_EQ(keyOf(disk("/media/u/Stick", std::nullopt)), sha256Key("volume-path:/media/u/Stick"));

  // The dot component and the trailing slash are removed before hashing, so /home/a/./Projects/
  // and /home/a/Projects share one key and one record.
  const auto target = ScanCrashLoopAttempts::scanCrashLoopTarget(folderOn("/home/a/./Projects/", std::nullopt));
  ASSERT_TRUE(target);
  EXPECT_EQ(target->stableKey, keyOf(folderOn("/home/a/Projects", std::nullopt)));
  EXPECT_EQ(target->stableKey, sha256Key("directory:unknown-volume:/home/a/Projects"));
  EXPECT_EQ(target->stableKey.size(), 71u);
  EXPECT_EQ(target->rootPath, "/home/a/Projects");
  EXPECT_EQ(target->displayLabel, "Projects");
  // A folder's key joins the identity of its volume and its path, so the same path on a volume
  // with a known UUID gets another key than on an unknown one.
  EXPECT_EQ(keyOf(folderOn("/home/a/Projects", uuid)),
            sha256Key("directory:volume:1B4E28BA-2FA1-11D2-883F-0016D3CCA427:/home/a/Projects"));

  EXPECT_FALSE(ScanCrashLoopAttempts::scanCrashLoopTarget(folderOn("relative/Projects", std::nullopt)));
  // The path is 4097 characters long, the slash and 4096 more. It yields no target, just like a
  // relative path.
  EXPECT_FALSE(ScanCrashLoopAttempts::scanCrashLoopTarget(folderOn("/" + std::string(4096, 'x'), std::nullopt)));
}

TEST(ScanCrashLoopExclusionPathTest, RebasesOnlyAnItemStrictlyInsideThatWorksAsAPattern) {
  // observed is the path last read, recorded the root it was read under, and current the root of
  // the same location now. An empty rebased means that no exclusion can be offered.
  struct Case {
    std::string observed;
    std::string recorded;
    std::string current;
    std::optional<std::string> rebased;
  };
  // The part below the recorded root is moved under the current one: /media/old/./cache//db/ is
  // cleaned to /media/old/cache/db, loses /media/old and becomes /media/new/cache/db. The root
  // itself and the sibling /media/older yield nothing. A star that starts a component, or a space
  // at the end, is refused, while the star in the middle of a*b is kept as it is.
  const std::vector<Case> cases = {
      {"/media/old/cache/db", "/media/old", "/media/new", "/media/new/cache/db"},
      {"/media/old/./cache//db/", "/media/old/", "/media/new", "/media/new/cache/db"},
      {"/etc/hosts", "/", "/mnt/root", "/mnt/root/etc/hosts"},
      {"/media/old", "/media/old", "/media/new", std::nullopt},
      {"/media/older/db", "/media/old", "/media/new", std::nullopt},
      {"relative/db", "/media/old", "/media/new", std::nullopt},
      {"/media/old/*/db", "/media/old", "/media/new", std::nullopt},
      {"/media/old/*.db", "/media/old", "/media/new", std::nullopt},
      {"/media/old/cache/*", "/media/old", "/media/new", std::nullopt},
      {"/media/old/cache/db ", "/media/old", "/media/new", std::nullopt},
      {"/media/old/a*b", "/media/old", "/media/new", "/media/new/a*b"},
  };
  for (const Case& tested : cases) {
    EXPECT_EQ(rebasedExclusionPath(tested.observed, tested.recorded, tested.current), tested.rebased)
        << tested.observed << " from " << tested.recorded;
  }
}

class AppCoordinatorCrashLoopTest : public CrashLoopCoordinatorFixture {
 protected:
  // A local folder the resolver knows, whose command-line paths are `path`.
  VolumeInfo known(const std::string& path) {
    directory(path, path);
    return folder(path);
  }

  // Starts Watch on `volume` from the menu; the new actor, or none when refused.
  FakeVolumeActor* watchFromMenu(const VolumeInfo& volume) {
    // Compares the number of actors before and after, so null means that no new actor was made.
    // That covers a refusal, but also a start that took over an actor already there, as the
    // adoption test relies on.
    const std::size_t before = actors.size();
    coordinator->startWatching(volume, Source::menu);
    settle();
    return actors.size() > before ? actors.back().get() : nullptr;
  }

  // Lets the writes land and the actors waiting for them start.
  void settle() {
    // The order matters: an actor's start waits for its attempt to be written, so the write has to
    // finish first for the drain to find the start in the queue.
    flush();
    queue.drain();
  }

  // The actor reports a status of generation `generation`.
  void reportRun(FakeVolumeActor& actor, VolumeScanState scanState, std::optional<VolumeScanActivity> activity,
                 std::int64_t generation = 1, bool available = true) {
    // The generation and availability go into the snapshot before report(), so the status is
    // delivered together with them. The generation is what lets the coordinator tell a new run
    // from the one it has already seen.
    actor.snapshot.scanGeneration = generation;
    actor.snapshot.isAvailable = available;
    report(actor, VolumeTier::liveLocal, scanState, activity);
  }

  // Looks the block up in the controller's own state instead of asking for admission, so a check
  // shows no warning and leaves the warning counters of the tests alone. The flush lets pending
  // changes land first.
  bool isPaused(const VolumeInfo& volume) {
    flush();
    return controller->snapshot().block(keyOf(volume)) != nullptr;
  }
};

TEST_F(AppCoordinatorCrashLoopTest, APausedLocationIsRefusedAsTheSourceAndTheUsersAnswerSay) {
  const VolumeInfo paused = known("/paused");
  // The evidence is stored before make(), so the coordinator meets it as something left by an
  // earlier run.
  pause(paused);
  make().start();
  std::vector<std::string> openedSections;
  const NotificationObserverToken settings = notifications.addObserver(
      std::string(settings_notifications::openSettingsSectionRequested), [&](const Notification& notification) {
        openedSections.push_back(std::get<std::string>(notification.userInfo.at("section")));
      });

  struct Case {
    Source source;
    Decision decision;
    bool admitted;
    std::size_t warnings;
  };
  // The command line is refused without a warning even though the scripted answer would be Try
  // Once, since nobody is asked there. The other two sources show one warning, and both answers
  // refuse the scan.
  const std::vector<Case> cases = {
      {Source::commandLine, Decision::tryOnce, false, 0},
      {Source::menu, Decision::keepPaused, false, 1},
      {Source::userInterface, Decision::reviewSafetySettings, false, 1},
  };
  for (const Case& tested : cases) {
    // Cleared for each case so that the size below counts the warnings of this case alone.
    warning->shown.clear();
    warning->decision = tested.decision;
    EXPECT_EQ(admit(paused, tested.source), tested.admitted) << static_cast<int>(tested.decision);
    EXPECT_EQ(warning->shown.size(), tested.warnings) << static_cast<int>(tested.decision);
  }
  // Of the three cases, just reviewSafetySettings opens a section. Keep this ahead of the window
  // request below, which runs with that same answer still set.
  EXPECT_EQ(openedSections, (std::vector<std::string>{"safety"}));
  EXPECT_TRUE(admit(known("/other"), Source::commandLine));
  bool settled = false;
  // The completion callback has to run on a refusal too, or a caller waiting for the window to
  // settle would wait forever.
  coordinator->presentViewerWindow(paused, Source::menu, std::nullopt, [&] { settled = true; });
  EXPECT_TRUE(settled);
  EXPECT_TRUE(presentedViewers.empty()) << "a refused scan opens no window";
  EXPECT_TRUE(actors.empty());
  EXPECT_TRUE(coordinator->handles().empty());

  warning->decision = Decision::tryOnce;
  FakeVolumeActor* once = watchFromMenu(paused);
  ASSERT_NE(once, nullptr) << "Try Once admits one scan";
  EXPECT_EQ(storedAttempts().size(), 1u);
  warning->decision = Decision::keepPaused;
  // Try Once lets one start through but leaves the block in place, so the following start is asked
  // about again.
  EXPECT_FALSE(admit(paused, Source::menu)) << "the next start is paused again";
}

TEST_F(AppCoordinatorCrashLoopTest, TheCommandLineIsToldWhatWasReadLastAndNothingStarts) {
  const VolumeInfo withItem = known("/with");
  const VolumeInfo without = known("/without");
  // One location has a last read item and the other has none. The refusal names the item when
  // there is one, and otherwise its text ends without it.
  pause(withItem, "/with/big.iso");
  pause(without);
  make().start();
  EXPECT_EQ(startScan("/with"), Rejection::scanPausedAfterRepeatedExit("/with", "/with", "/with/big.iso"));
  EXPECT_EQ(startScan("/with", true), Rejection::scanPausedAfterRepeatedExit("/with", "/with", "/with/big.iso"));
  // The expected refusal is built by the same code that the answer uses, so comparing the two
  // would not notice a wrong text. The check of the ending covers that.
  const Rejection plain = coordinator->crashLoopAttempts().scanPausedMessage(without, "/without");
  EXPECT_TRUE(plain.message.ends_with("exits.")) << plain.message;
  EXPECT_EQ(startScan("/without"), plain);
  EXPECT_TRUE(actors.empty());
  EXPECT_TRUE(warning->shown.empty());
}

// The tool that asked for a window is answered at once; the person at the screen is asked.
TEST_F(AppCoordinatorCrashLoopTest, AViewerAskedForAPausedLocationIsRefusedToTheToolAndAskedInTheApp) {
  const VolumeInfo paused = known("/paused");
  known("/fine");
  pause(paused);
  make().start();
  const auto openViewer = [&](const std::string& path) {
    return await<AppCoordinator::Rejection>(
        [&](auto reply) { coordinator->cliOpenViewer(path, std::move(reply)); });
  };

  EXPECT_EQ(openViewer("/fine"), std::nullopt);
  settle();
  EXPECT_EQ(presentedViewers, (std::vector<std::string>{"/fine"}));
  EXPECT_TRUE(warning->shown.empty());

  warning->decision = Decision::keepPaused;
  // The reply is already the refusal before the person has answered, and it stays the same in the
  // Try Once round below. The tool must not read it as a sign that no window will open.
  EXPECT_EQ(openViewer("/paused"), coordinator->crashLoopAttempts().scanPausedMessage(paused, "/paused"));
  settle();
  // The warning is recorded under the location's stable key. It appears once, for /paused, since
  // /fine was opened without one.
  EXPECT_EQ(warning->shown, (std::vector<std::string>{keyOf(paused)}));
  EXPECT_EQ(presentedViewers.size(), 1u) << "kept paused: no window";

  warning->decision = Decision::tryOnce;
  EXPECT_EQ(openViewer("/paused"), coordinator->crashLoopAttempts().scanPausedMessage(paused, "/paused"));
  settle();
  EXPECT_EQ(warning->shown.size(), 2u);
  EXPECT_EQ(presentedViewers, (std::vector<std::string>{"/fine", "/paused"})) << "Try Once opens the window";
}

TEST_F(AppCoordinatorCrashLoopTest, AScanReadsNothingBeforeItsAttemptIsOnDisk) {
  make().start();
  const VolumeInfo volume = known("/data");
  coordinator->startWatching(volume, Source::menu);
  ASSERT_EQ(actors.size(), 1u);
  // This check has to precede storedAttempts(). Fetching the stored attempts also lets the waiting
  // start through, as the count below is 1 without a settle() in between.
  EXPECT_EQ(actors[0]->count("start"), 0) << "the attempt's write comes first";
  const std::vector<ScanCrashLoopPersistedAttempt> attempts = storedAttempts();
  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_EQ(attempts[0].kind, ScanCrashLoopScanKind::initial);
  EXPECT_EQ(attempts[0].target.rootPath, "/data");
  // The record on disk and the one in memory must share their identifier, since a later status
  // ends the attempt through the actor and the stored copy has to go with it.
  EXPECT_EQ(attempts[0].id, coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors[0])->id);
  EXPECT_EQ(actors[0]->count("start"), 1);
}

TEST_F(AppCoordinatorCrashLoopTest, StatusesMatchEndAndRecordTheAttempts) {
  const VolumeInfo volume = known("/data");
  pause(volume);
  warning->decision = Decision::tryOnce;
  make().start();
  FakeVolumeActor& actor = *watchFromMenu(volume);
  actor.snapshot.scanStatus.progress = progressWithFiles(3);
  // progress is optional and has to be filled by the line above before its currentPath can be set.
  // The path is what ends up as the attempt's last observed path.
  actor.snapshot.scanStatus.progress->currentPath = "/data/a";
  reportRun(actor, VolumeScanState::scanning, VolumeScanActivity::initial, 1);
  const Uuid first = coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors[0])->id;
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors[0])->generation, 1);
  ASSERT_EQ(storedAttempts().size(), 1u);
  EXPECT_EQ(storedAttempts()[0].lastObservedPath, "/data/a");
  // Idle in the same generation does not end the attempt, whereas complete further down does.
  reportRun(actor, VolumeScanState::idle, std::nullopt, 1);
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors[0])->id, first) << "idle keeps it";

  // Generation 2 arrives while the attempt of generation 1 is still open. The old one is closed as
  // interrupted and a second one begins, with its kind taken from the reported activity.
  reportRun(actor, VolumeScanState::scanning, VolumeScanActivity::fullRecovery, 2);
  const auto second = coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors[0]);
  ASSERT_TRUE(second);
  EXPECT_NE(second->id, first) << "a new generation is a new attempt";
  EXPECT_EQ(second->kind, ScanCrashLoopScanKind::fullRecovery);
  EXPECT_TRUE(isPaused(volume)) << "ending the first as interrupted clears nothing";

  // A completed full scan is proof that the location can be read to the end, so the attempt and
  // the block both go. Compare the interrupted end above, which left the block.
  reportRun(actor, VolumeScanState::complete, std::nullopt, 2);
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors[0]));
  EXPECT_TRUE(storedAttempts().empty());
  EXPECT_FALSE(isPaused(volume)) << "a completed full scan clears the location's evidence";
}

TEST_F(AppCoordinatorCrashLoopTest, AnEndedStatusEndsAnAttemptAsItsKindAndSightingSay) {
  struct Case {
    std::string name;
    ScanCrashLoopScanKind kind;
    VolumeScanState scanState;
    bool available;
    bool clearsEvidence;
  };
  // None of these attempts was seen running before its final status. Completion then clears the
  // evidence for an initial scan but not for a manual one, and an aborted or unavailable scan ends
  // its attempt without clearing anything.
  const std::vector<Case> cases = {
      {"unobserved initial, complete", ScanCrashLoopScanKind::initial, VolumeScanState::complete, true, true},
      {"unobserved manual, complete", ScanCrashLoopScanKind::manualFull, VolumeScanState::complete, true, false},
      {"aborted", ScanCrashLoopScanKind::initial, VolumeScanState::aborted, true, false},
      {"unavailable", ScanCrashLoopScanKind::initial, VolumeScanState::complete, false, false},
  };
  std::vector<VolumeInfo> volumes;
  // Each case gets a location of its own, /0 to /3, so evidence cleared by one case cannot change
  // the result of another.
  while (volumes.size() < cases.size()) {
    volumes.push_back(known("/" + std::to_string(volumes.size())));
    pause(volumes.back());
  }
  warning->decision = Decision::tryOnce;
  make().start();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& tested = cases[index];
    FakeVolumeActor* actor = watchFromMenu(volumes[index]);
    ASSERT_NE(actor, nullptr) << tested.name;
    const std::shared_ptr<FakeVolumeActor> shared = actors.back();
    // A start from the menu begins an initial attempt. To test another kind, that attempt is ended
    // as interrupted, which keeps the evidence, and one of the wanted kind is begun for the same
    // actor.
    if (tested.kind != ScanCrashLoopScanKind::initial) {
      coordinator->crashLoopAttempts().endScanCrashLoopAttempt(shared, ScanCrashLoopAttemptOutcome::interrupted);
      coordinator->crashLoopAttempts().beginScanCrashLoopAttempt(shared, volumes[index], tested.kind, std::nullopt);
    }
    reportRun(*actor, tested.scanState, std::nullopt, 1, tested.available);
    EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared)) << tested.name;
    EXPECT_EQ(isPaused(volumes[index]), !tested.clearsEvidence) << tested.name;
  }
  EXPECT_TRUE(storedAttempts().empty());
}

TEST_F(AppCoordinatorCrashLoopTest, CommandLineStartsRecordTheirAttemptsOnEveryBranch) {
  known("/new");
  known("/live");
  known("/retained");
  known("/stuck");
  make().start();

  EXPECT_EQ(startScan("/new"), std::nullopt);
  settle();
  ASSERT_EQ(actors.size(), 1u);
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors[0])->kind, ScanCrashLoopScanKind::initial);

  // Scanning again in place is a manual full scan, ended at once when it finished before the look.
  actors[0]->snapshot.scanStatus.scanState = VolumeScanState::complete;
  // The actor already shows complete with no activity when the rescan is asked for. No further
  // status would come to end the attempt, so the coordinator has to look at the snapshot itself.
  actors[0]->snapshot.scanStatus.scanActivity.reset();
  EXPECT_EQ(startScan("/new"), std::nullopt);
  settle();
  EXPECT_EQ(actors[0]->count("rescan"), 1);
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors[0]));
  EXPECT_EQ(analytics.size(), 2u);

  FakeVolumeActor& live = *watchFromMenu(folder("/live"));
  // Ends the attempt of the menu start. Otherwise the check below would find that one and could
  // not show that the command-line start recorded nothing.
  reportRun(live, VolumeScanState::complete, std::nullopt);
  live.snapshot.scanStatus.tier = VolumeTier::liveLocal;
  EXPECT_EQ(startScan("/live", true), std::nullopt);
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors.back())) << "a live handle records nothing";

  EXPECT_EQ(startScan("/retained"), std::nullopt);
  settle();
  // Leaves a finished snapshot in the actor, so asking for Watch resumes it through enableWatch
  // instead of making a new actor. The resume is recorded as a full recovery.
  retainSnapshot(*actors.back());
  EXPECT_EQ(startScan("/retained", true), std::nullopt);
  settle();
  EXPECT_EQ(actors.back()->count("enableWatch"), 1);
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors.back())->kind, ScanCrashLoopScanKind::fullRecovery);

  EXPECT_EQ(startScan("/stuck"), std::nullopt);
  settle();
  const std::shared_ptr<FakeVolumeActor> stuck = actors.back();
  retainSnapshot(*stuck);
  // Resuming fails, and three things must follow: the caller is refused, the attempt begun for the
  // resume is ended, and the handle stays a snapshot that carries the reason.
  stuck->enableWatchAnswer = false;
  EXPECT_EQ(startScan("/stuck", true), Rejection::watchResumeUnavailable("/stuck", "/stuck"));
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(stuck));
  EXPECT_EQ(coordinator->handles().at("/stuck").statusReason, std::string(AppCoordinator::resumeFailedReason));
  EXPECT_EQ(coordinator->handles().at("/stuck").tier, VolumeTier::snapshot);
}

TEST_F(AppCoordinatorCrashLoopTest, RescanOutcomesEndOnlyWhatNeverRan) {
  known("/v");
  file("/v/file");
  directory("/v/sub", "/v/sub");
  make().start();
  FakeVolumeActor& actor = *watchFromMenu(folder("/v"));
  const std::shared_ptr<FakeVolumeActor> shared = actors.back();
  // Ends the initial attempt first, so that an attempt found later in this test belongs to a
  // rescan.
  reportRun(actor, VolumeScanState::complete, std::nullopt);
  ASSERT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared));
  const auto rescan = [&](const std::string& path) {
    return await<AppCoordinator::RescanAnswer>(
        [&](auto reply) { coordinator->cliRescan(path, std::nullopt, std::move(reply)); });
  };

  EXPECT_EQ(rescan("/v/file"), VolumeTargetedRescanOutcome::started);
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared)) << "one file is read at once";

  EXPECT_EQ(rescan("/v/sub"), VolumeTargetedRescanOutcome::started);
  ASSERT_TRUE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared)) << "a folder's rescan is followed by its status";
  const Uuid targeted = coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared)->id;
  // The requested folder is recorded as the last observed path from the start, so an exit before
  // the first status still leaves a path to name.
  EXPECT_EQ(storedAttempts().at(0).lastObservedPath, "/v/sub");

  actor.rescanOutcome = VolumeTargetedRescanOutcome::escalatedToFullRescan;
  EXPECT_EQ(rescan("/v/sub"), VolumeTargetedRescanOutcome::escalatedToFullRescan);
  // An escalated rescan goes on under the same identifier with its kind changed to full recovery,
  // so no second attempt is left beside the first.
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared)->id, targeted) << "the full rescan takes the attempt over";
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared)->kind, ScanCrashLoopScanKind::fullRecovery);

  actor.rescanOutcome = VolumeTargetedRescanOutcome::queuedUntilScanCompletes;
  // This report marks the attempt as seen running. That is why the queued outcome below leaves it
  // alone, while the attempt begun by hand further down, which was not seen running, is ended by
  // the same outcome.
  reportRun(actor, VolumeScanState::scanning, VolumeScanActivity::fullRecovery, 2);
  EXPECT_EQ(rescan("/v/sub"), VolumeTargetedRescanOutcome::queuedUntilScanCompletes);
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared)->id, targeted) << "a running attempt is left to its status";
  reportRun(actor, VolumeScanState::complete, std::nullopt, 2);
  coordinator->crashLoopAttempts().beginScanCrashLoopAttempt(shared, folder("/v"), ScanCrashLoopScanKind::targetedRecovery, "/v/sub");
  EXPECT_EQ(rescan("/v/sub"), VolumeTargetedRescanOutcome::queuedUntilScanCompletes);
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(shared)) << "one that never ran ends";
}

TEST_F(AppCoordinatorCrashLoopTest, AFailedAdoptionGivesTheViewerBackItsActor) {
  known("/w");
  make().start();
  const std::shared_ptr<FakeViewer> viewer = openFakeViewer("/w");
  // The viewer has an actor of its own and no handle. When Watch cannot be enabled there, the
  // start must leave no handle, no attempt in memory and none on disk.
  viewerActors.back()->enableWatchAnswer = false;
  EXPECT_EQ(startScan("/w", true), Rejection::watchResumeUnavailable("/w", "/w"));
  EXPECT_FALSE(coordinator->handles().contains("/w"));
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(viewerActors.back()));
  EXPECT_TRUE(storedAttempts().empty());

  // The same viewer is tried again, which shows that the failed attempt left its actor usable. The
  // handle then holds that very actor and not a new one.
  viewerActors.back()->enableWatchAnswer = true;
  EXPECT_EQ(startScan("/w", true), std::nullopt);
  ASSERT_TRUE(coordinator->handles().contains("/w"));
  EXPECT_EQ(coordinator->handles().at("/w").actor, viewerActors.back());
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(viewerActors.back())->kind, ScanCrashLoopScanKind::fullRecovery);

  known("/x");
  openFakeViewer("/x");
  // No new actor is made, so the helper returns null although the start was accepted. The handle
  // checked below is the proof of success.
  EXPECT_FALSE(watchFromMenu(folder("/x"))) << "Watch from the menu takes the viewer's actor over too";
  settle();
  ASSERT_TRUE(coordinator->handles().contains("/x"));
  EXPECT_EQ(coordinator->handles().at("/x").actor, viewerActors.back());
}

// A viewer's start finds a snapshot handle made while it waited: it resumes Watch there, but a
// failure is not written on that handle.
TEST_F(AppCoordinatorCrashLoopTest, AViewersStartResumesAHandleMadeMeanwhileWithoutMarkingItsFailure) {
  const VolumeInfo volume = known("/v");
  make().start();
  openFakeViewer("/v");
  // This start now waits for its attempt to be written. A settle() here would let it finish and
  // close the gap in which the next call makes the snapshot handle.
  coordinator->startWatching(volume, Source::menu);
  std::shared_ptr<CoordinatedVolumeActor> made;
  coordinator->ensureVolumeActor(volume, Source::menu, std::nullopt, true, [&](auto actor) { made = actor; });
  ASSERT_TRUE(made);
  actors.back()->enableWatchAnswer = false;
  std::vector<std::optional<std::string>> reasons;  // as each change of the handles left it
  // Notes the reason at each change of the handles, because a mark that was set and then cleared
  // again could not be seen in the final state.
  const auto changes = coordinator->handlesChanged().subscribe([&] {
    if (const auto handle = coordinator->handles().find("/v"); handle != coordinator->handles().end()) {
      reasons.push_back(handle->second.statusReason);
    }
  });
  settle();
  EXPECT_EQ(actors.back()->count("enableWatch"), 1);
  EXPECT_EQ(std::ranges::count(reasons, std::optional(std::string(AppCoordinator::resumeFailedReason))), 0);
  EXPECT_EQ(coordinator->handles().at("/v").tier, VolumeTier::snapshot);
}

TEST_F(AppCoordinatorCrashLoopTest, ASafetyExclusionClosesTheScanStoresItsPatternOnceAndClearsTheEvidence) {
  const std::string uuid = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
  // The same UUID at two mount points gives both the same stable key, so the evidence stored for
  // /media/old also applies to /media/new.
  const VolumeInfo recorded = disk("/media/old", uuid);
  const VolumeInfo current = disk("/media/new", uuid);
  pause(recorded, "/media/old/cache/db");
  warning->decision = Decision::tryOnce;
  make().start();
  // Taken as a copy, because the exclusion further down removes the block from the controller.
  const ScanCrashLoopBlock block = *controller->snapshot().block(keyOf(recorded));
  EXPECT_FALSE(coordinator->scanCrashLoopExclusionCandidate(block)) << "the location is not known now";

  coordinator->applyMountedVolumes({current});
  const auto candidate = coordinator->scanCrashLoopExclusionCandidate(block);
  ASSERT_TRUE(candidate);
  // The recorded path /media/old/cache/db is moved to where the volume is mounted now, giving
  // /media/new/cache/db.
  EXPECT_EQ(*candidate, (ScanCrashLoopExclusionCandidate{keyOf(current), "Data", "/media/new/cache/db"}));
  ScanCrashLoopBlock withoutPath = block;
  // Removes the path from the last incident alone. An earlier incident must not be used to fill
  // the gap.
  withoutPath.incidents.back().lastObservedPath.reset();
  EXPECT_FALSE(coordinator->scanCrashLoopExclusionCandidate(withoutPath)) << "only the last incident counts";

  bool opened = false;
  coordinator->presentViewerWindow(current, Source::menu, std::nullopt, [&] { opened = true; });
  queue.drain();
  ASSERT_TRUE(opened);
  ASSERT_EQ(actors.size(), 1u);
  coordinator->closeScansForSafetyExclusion(*candidate, *services.defaults);
  // The second, identical call must change nothing: the pattern is still stored once, and the
  // actor below has been aborted once.
  coordinator->closeScansForSafetyExclusion(*candidate, *services.defaults);
  queue.drain();
  EXPECT_EQ(SettingsStore::customExclusionPatterns(*services.defaults),
            (std::vector<std::string>{"/media/new/cache/db"}));
  EXPECT_TRUE(coordinator->viewerWindows().viewers().empty());
  EXPECT_EQ(actors[0]->count("abort: " + std::string(AppCoordinator::safetyExclusionClosedReason)), 1);
  EXPECT_FALSE(isPaused(current));
}

TEST_F(AppCoordinatorCrashLoopTest, AViewersRescansAreAdmittedRecordedAndEndedThroughItsHooks) {
  const VolumeInfo paused = known("/P");
  pause(paused);
  known("/V");
  warning->decision = Decision::tryOnce;
  make().start();
  coordinator->presentViewerWindow(folder("/V"), Source::menu, std::nullopt);
  coordinator->presentViewerWindow(paused, Source::menu, std::nullopt);
  settle();
  // Two actors in the order the windows were asked for: actors[0] belongs to /V and the other to
  // /P, which Try Once let through.
  ASSERT_EQ(actors.size(), 2u);
  const auto viewerOf = [&](const std::string& root) {
    return std::static_pointer_cast<FakeViewer>(coordinator->viewerWindows().viewers().at(root));
  };
  const std::shared_ptr<FakeViewer> viewer = viewerOf("/V");
  const std::shared_ptr<FakeVolumeActor> actor = actors[0];
  // Ends the attempt of the first scan, so the ones found below come from the viewer's hooks.
  reportRun(*actor, VolumeScanState::complete, std::nullopt);
  ASSERT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actor));
  const auto ask = [&](const std::vector<std::string>& paths) {
    // Starts out empty, so a hook that does not reply is told apart from one that replies false.
    std::optional<bool> answer;
    viewer->hooks.willBeginTargetedScan(paths, Source::userInterface, [&](bool proceed) { answer = proceed; });
    settle();
    return answer;
  };

  EXPECT_EQ(ask({"/V/b", "/V/a"}), true);
  const std::vector<ScanCrashLoopPersistedAttempt> attempts = storedAttempts();
  // Searched by root instead of by index, since the scan of /P may have an attempt on disk too.
  const auto targeted = std::ranges::find(attempts, "/V", [](const auto& attempt) { return attempt.target.rootPath; });
  ASSERT_NE(targeted, attempts.end());
  EXPECT_EQ(targeted->kind, ScanCrashLoopScanKind::targetedRecovery);
  // The paths were given as /V/b and then /V/a, and the record holds /V/a, so the first path given
  // is not simply taken.
  EXPECT_EQ(targeted->lastObservedPath, "/V/a");
  viewer->hooks.didFinishTargetedScan(VolumeTargetedRescanOutcome::queuedUntilScanCompletes);
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actor)) << "queued and never seen running";

  EXPECT_EQ(ask({"/V/a"}), true);
  // The actor's snapshot still says complete, so no status will follow to end this attempt. The
  // hook has to end it after looking at the snapshot.
  viewer->hooks.didFinishTargetedScan(VolumeTargetedRescanOutcome::started);
  settle();
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actor)) << "started and already idle";

  warning->decision = Decision::keepPaused;
  // Both roots are open in viewers, so a command-line start goes to the viewer's restartScan. The
  // paused one has to be told of the refusal as well, which its last recorded call shows.
  EXPECT_EQ(startScan("/P"), coordinator->crashLoopAttempts().scanPausedMessage(paused, "/P"));
  EXPECT_EQ(viewerOf("/P")->calls.back(), "restartScan refused");
  EXPECT_EQ(startScan("/V"), std::nullopt);
  EXPECT_EQ(viewer->calls.back(), "restartScan");
  EXPECT_EQ(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actor)->kind, ScanCrashLoopScanKind::manualFull);

  // A copy, because the viewer may go away with the coordinator while the hooks are still needed.
  // They must cope with being called after that.
  const ViewerScanCrashLoopHooks hooks = viewer->hooks;
  coordinator->shutDown([] {});
  // Lets the shutdown finish its queued work before the coordinator is destroyed.
  queue.drain();
  coordinator.reset();
  std::optional<bool> answer;
  hooks.willRestartScan(Source::userInterface, [&](bool proceed) { answer = proceed; });
  EXPECT_EQ(answer, true) << "a released coordinator lets everything through";
  // There is no result to compare: the call just has to return without touching the released
  // coordinator.
  hooks.didFinishTargetedScan(VolumeTargetedRescanOutcome::started);
}

TEST_F(AppCoordinatorCrashLoopTest, AKeptPausedRetainedScanStaysASnapshotAndALiveOneRecordsNothing) {
  const VolumeInfo paused = known("/kept");
  pause(paused);
  warning->decision = Decision::tryOnce;
  make().start();
  std::shared_ptr<CoordinatedVolumeActor> made;
  coordinator->ensureVolumeActor(paused, Source::menu, std::nullopt, false, [&](auto actor) { made = actor; });
  settle();
  ASSERT_TRUE(made);
  report(*actors[0], VolumeTier::snapshot, VolumeScanState::aborted);  // a completed scan would have cleared the evidence
  ASSERT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(made));

  warning->decision = Decision::keepPaused;
  warning->shown.clear();
  // Null here is a true refusal: the single warning and the missing enableWatch call below confirm
  // that the retained actor was not resumed.
  EXPECT_FALSE(watchFromMenu(paused));
  EXPECT_EQ(warning->shown.size(), 1u);
  EXPECT_EQ(actors[0]->count("enableWatch"), 0);
  EXPECT_EQ(coordinator->handles().at("/kept").tier, VolumeTier::snapshot);

  FakeVolumeActor& live = *watchFromMenu(known("/live"));
  reportRun(live, VolumeScanState::complete, std::nullopt);
  // Watch is asked for a second time on a live root whose attempt has already ended. No attempt
  // may be begun, as no scan would follow to end it.
  watchFromMenu(folder("/live"));
  EXPECT_FALSE(coordinator->crashLoopAttempts().scanCrashLoopAttempt(actors.back())) << "an already live scan starts nothing";
}

// The store writes on a thread that dies with the process: an app that quit right after its
// shutdown answered must have left an orderly end, not a session the next launch counts as a crash.
TEST_F(AppCoordinatorCrashLoopTest, ShutdownAnswersOnlyOnceItsOrderlyEndIsOnDisk) {
  make().start();
  watchFromMenu(known("/data"));
  ASSERT_EQ(storedAttempts().size(), 1u);
  bool done = false;
  std::optional<ScanCrashLoopPersistedState> onDisk;
  coordinator->shutDown([&] {
    done = true;
    // Read inside the callback, so it shows the disk at the very moment of the answer. Reading
    // after the wait could hide a write that came too late.
    onDisk = ScanCrashLoopStateFile(stateDirectory(), {}).read().value();
  });
  // Waits with a limit instead of draining once, because the answer depends on a write finishing
  // on the store's own thread.
  ASSERT_TRUE(queue.drainUntil([&] { return done; }, std::chrono::seconds(20)));
  ASSERT_TRUE(onDisk);
  EXPECT_FALSE(onDisk->currentSession) << "the session was ended before the shutdown answered";
}

}  // namespace
}  // namespace quorrel::testing
