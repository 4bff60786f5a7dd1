/*
 * Drives AppCoordinator through scans, watches, rescans, releases and shutdown over real temporary
 * directories, with real volume actors behind it. Answers come back through callbacks that run
 * while the test thread drains its MainQueue, so a test starts a request, then calls drainUntil
 * with a condition and a 20 second limit before it looks at the result. The order is the same
 * throughout: fill the services, make the coordinator, start it, send requests, then shut it down
 * and drain until that is confirmed. Where a test has to see the tree itself, a weak pointer to
 * the actor is kept beside the coordinator's own handles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

// What the command line's road needs: a main queue, settings of the test's own and paths resolved
// on the real file system; the test adds how its volume actors are made.
AppCoordinatorServices commandLineServices(MainQueue& queue, NotificationCenter& notifications,
                                           std::string_view settingsDomain) {
  // The queue and the notification center are handed over as plain pointers to the caller's
  // objects, so both must outlive the coordinator built from these services. makeVolumeActor is
  // left for the caller to set before AppCoordinator::make.
  AppCoordinatorServices services;
  services.mainQueue = &queue;
  services.defaults = UserDefaults::open(settingsDomain, {});
  services.notifications = &notifications;
  services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
  services.pathResolver = std::make_shared<CoordinatorFilesystemPathResolver>();
  return services;
}

// Makes real volume actors and keeps the last one made where the test can look at its tree.
CoordinatedVolumeActorFactory realActorsKeptIn(std::weak_ptr<VolumeActor>& made) {
  // The factory holds a reference to the caller's weak pointer, so that variable must live as long
  // as the factory may be called. A second actor would replace the first in it.
  return [&made](VolumeActorConfiguration configuration) {
    auto adapter = std::make_shared<VolumeActorAdapter>(VolumeActor::make(std::move(configuration)));
    // Stored weakly so that the test does not prolong the actor's life; the release test relies on
    // this when it waits for expired().
    made = adapter->actor();
    return adapter;
  };
}

// The whole path with the real volume actor: open, scan, watch, see a change, count a full
// rescan after lost events, release.
TEST(AppCoordinatorLiveScanTest, ScansWatchesAndReleasesARealTreeLeavingNothingBehind) {
  TemporaryDirectory root;
  makeDirectory(root / "docs");
  root.writeFile("docs/a.txt", std::string(5000, 'a'));
  root.writeFile("docs/b.txt", std::string(100, 'b'));
  MainQueue queue;
  FakeResourceAPI resources;
  // A separate fake for the bookmark worker keeps its calls out of the log of `resources`, so a
  // "stop" found there later comes from the coordinator's access controller and not from the
  // granting step.
  FakeResourceAPI grantResources;
  NotificationCenter notifications;
  std::weak_ptr<VolumeActor> realActor;

  AppCoordinatorServices services;
  services.mainQueue = &queue;
  services.defaults = UserDefaults::open("coordinator-live-test", {});
  services.distributionMode = DistributionMode::appStore;
  services.securityScopeAccess = std::make_shared<SecurityScopeAccessController>(resources.api());
  services.authorizedRootStore = std::make_shared<AuthorizedRootStore>(
      services.defaults, AuthorizedRootBookmarkWorker(grantResources.api()), queue);
  services.notifications = &notifications;
  services.isReadOnlyModeEnabled = [] { return true; };
  services.memoryPressureReader = [] { return MemoryPressureLevel::normal; };
  services.makeVolumeActor = realActorsKeptIn(realActor);
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();
  bool granted = false;
  // Granting takes two steps, the store's add and then the coordinator's refresh of its authorized
  // roots. The flag is set after the second, so the scan does not begin before the coordinator
  // knows of the grant.
  services.authorizedRootStore->add(root.path(), {}, [&](auto) {
    coordinator->refreshAuthorizedRootsAndWait([&] { granted = true; });
  });
  ASSERT_TRUE(queue.drainUntil([&] { return granted; }, 20s));

  const VolumeInfo volume = VolumeInfo::make(root.path(), ScanRootKind::directory, "/", "Live", true, false, false,
                                             true, "ext4", std::nullopt);
  coordinator->startWatching(volume, AnalyticsEvent::ScanSource::userInterface);
  // Checked with no drain in between: the lease has to be held by the time startWatching returns.
  ASSERT_TRUE(coordinator->holdsAccessLease(root.path()));
  // Looks the handle up afresh on each poll, because its status changes while the queue drains and
  // there may be no entry for the root at all.
  const auto watching = [&] {
    const auto handle = coordinator->handles().find(root.path());
    return handle != coordinator->handles().end() && handle->second.status == VolumeActorHandleStatus::watching;
  };
  ASSERT_TRUE(queue.drainUntil(watching, 20s)) << "the scan completes and the root is watched";
  EXPECT_EQ(coordinator->handles().at(root.path()).watchState, QuorrelCLIWatchState::watching);

  root.writeFile("docs/new.txt", "fresh");
  // Reads the actor's published tree directly instead of asking the coordinator. The strong
  // reference lasts for one poll, so it does not keep the actor alive into the release step, and
  // the tree stays in a local while the views found in it are used.
  const auto newFileIndexed = [&] {
    const std::shared_ptr<VolumeActor> actor = realActor.lock();
    const IndexNode tree = actor->publishedRoot();
    const std::optional<IndexNodeView> docs = tree.children().find("docs");
    return docs.has_value() && docs->children().find("new.txt").has_value();
  };
  ASSERT_TRUE(queue.drainUntil(newFileIndexed, 20s)) << "the created file reaches the published tree";

  // The temporary strong reference lives until the end of the statement, which keeps the actor
  // alive while get() waits.
  realActor.lock()->simulateWatchEventLoss().get();
  // Asks for exactly one, so a single loss that was counted twice would not satisfy it. No entry
  // for the root means that nothing has been counted yet.
  const auto fullRescanCounted = [&] {
    const auto count = coordinator->watchFatigue().watchFullRescanCounts().find(root.path());
    return count != coordinator->watchFatigue().watchFullRescanCounts().end() && count->second == 1;
  };
  EXPECT_TRUE(queue.drainUntil(fullRescanCounted, 20s)) << "the actor's full rescan reaches the Watch fatigue count";

  coordinator->releaseScan(root.path(), "Scan was forgotten to free memory.", false, false);
  // The handle is gone as soon as releaseScan returns, while the end of the actor and of the lease
  // may come later and is waited for below.
  EXPECT_TRUE(coordinator->handles().empty());
  // Both must hold: the last strong reference to the actor is gone, and the fake has logged "stop
  // " followed by the root's path.
  const auto nothingLeft = [&] {
    const std::vector<std::string> calls = resources.calls();
    return realActor.expired() && std::ranges::find(calls, "stop " + root.path()) != calls.end();
  };
  EXPECT_TRUE(queue.drainUntil(nothingLeft, 20s)) << "no actor and no lease outlive the release";

  // The callback writes to a local by reference, so the test waits for it before its locals go out
  // of scope.
  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  EXPECT_TRUE(queue.drainUntil([&] { return shutDown; }, 20s));
}

TEST(AppCoordinatorLiveScanTest, MissingRootsAndFilesAreNotOpened) {
  TemporaryDirectory root;
  const std::string file = root.writeFile("plain.txt", "text");
  MainQueue queue;
  NotificationCenter notifications;
  // Counts factory calls, which tells a path refused up front from one whose actor was made and
  // then dropped.
  int actorsMade = 0;
  AppCoordinatorServices services = commandLineServices(queue, notifications, "coordinator-live-test");
  services.makeVolumeActor = [&](VolumeActorConfiguration configuration) {
    ++actorsMade;
    return std::make_shared<VolumeActorAdapter>(VolumeActor::make(std::move(configuration)));
  };
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();
  // One path that does not exist and one that names a regular file; both are refused with the same
  // message. The answer is declared inside the loop so that the second pass cannot be satisfied by
  // the first one's result.
  for (const std::string& path : {root / "missing", file}) {
    std::optional<ScanTargetOpening> answer;
    coordinator->openScanTarget(path, AnalyticsEvent::ScanSource::commandLine,
                                [&](ScanTargetOpening opening) { answer = std::move(opening); });
    ASSERT_TRUE(queue.drainUntil([&] { return answer.has_value(); }, 20s)) << path;
    EXPECT_FALSE(answer->opened()) << path;
    EXPECT_EQ(coordinator->authorizationErrorMessage(), std::string(AppCoordinator::notADirectoryMessage)) << path;
  }
  EXPECT_EQ(actorsMade, 0);
  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  EXPECT_TRUE(queue.drainUntil([&] { return shutDown; }, 20s));
}

// The command line's road with the real actor: resolve a root, start its scan, list its status
// and find nothing left to abort once it completed.
TEST(AppCoordinatorLiveScanTest, TheCommandLineScansAnExactRootAndReportsIt) {
  TemporaryDirectory root;
  root.writeFile("a.txt", std::string(3000, 'a'));
  MainQueue queue;
  NotificationCenter notifications;
  AppCoordinatorServices services = commandLineServices(queue, notifications, "coordinator-live-cli-test");
  // The stock factory is enough here, since this test judges the scan by the coordinator's answers
  // and never looks into the tree.
  services.makeVolumeActor = VolumeActorAdapter::factory();
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();
  // Works for an optional of any answer type and returns false when the time runs out, so wrapping
  // it in ASSERT_TRUE guards the dereference that follows.
  const auto await = [&]<class Answer>(std::optional<Answer>& answer) {
    return queue.drainUntil([&] { return answer.has_value(); }, 20s);
  };

  std::optional<AppCoordinator::RootResolution> resolved;
  // The trailing slash is deliberate input: "<root>/" has to resolve to "<root>", the form under
  // which the handles are looked up below.
  coordinator->resolveCLIScanRoot(root.path() + "/", [&](AppCoordinator::RootResolution given) { resolved = given; });
  ASSERT_TRUE(await(resolved));
  ASSERT_TRUE(resolved->has_value()) << resolved->error().code;
  EXPECT_EQ((*resolved)->rootURL, root.path());

  // Two layers of optional: the outer one tells whether the callback has run, the inner one holds
  // a rejection. An outer value containing nullopt therefore means that the start was accepted.
  std::optional<AppCoordinator::Rejection> started;
  coordinator->cliStartScan(root.path(), false, false, [&](AppCoordinator::Rejection given) { started = given; });
  ASSERT_TRUE(await(started));
  EXPECT_EQ(*started, std::nullopt);
  // Acceptance does not mean completion, so the handle is polled. With the first flag of
  // cliStartScan false the scan settles at snapshot; the tests that pass true there end up
  // watching.
  const auto completed = [&] {
    const auto handle = coordinator->handles().find(root.path());
    return handle != coordinator->handles().end() && handle->second.status == VolumeActorHandleStatus::snapshot;
  };
  ASSERT_TRUE(queue.drainUntil(completed, 20s)) << "the scan completes as a snapshot";

  std::optional<std::vector<QuorrelCLIVolumeStatus>> statuses;
  coordinator->cliVolumeStatuses(root.path(), false, false, [&](auto given) { statuses = std::move(given); });
  ASSERT_TRUE(await(statuses));
  // Fatal on purpose, as front() on an empty vector would be undefined.
  ASSERT_EQ(statuses->size(), 1u);
  EXPECT_EQ(statuses->front().scanState, "complete");
  EXPECT_EQ(statuses->front().lifecycleStatus, "snapshot");
  EXPECT_EQ(statuses->front().tier, "snapshot");

  std::optional<AppCoordinator::Rejection> aborted;
  // Sent after completion has been seen. Any earlier, the initial scan might still be running and
  // there could be something to abort.
  coordinator->cliAbortScan(root.path(), [&](AppCoordinator::Rejection given) { aborted = given; });
  ASSERT_TRUE(await(aborted));
  EXPECT_EQ(*aborted, CLIVolumeActionRejection::noAbortableInitialScan(root.path(), root.path()));

  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  EXPECT_TRUE(queue.drainUntil([&] { return shutDown; }, 20s));
}

// A rule added in Settings applies to the next rescan of a scan already held, and a rule taken
// away does too: the coordinator's actor asks for the rules as each full scan starts.
TEST(AppCoordinatorLiveScanTest, ARescanUsesTheExclusionRulesInForceWhenItStarts) {
  TemporaryDirectory root;
  root.writeFile("keep.txt", std::string(3000, 'k'));
  // One zip lies at the top and one in a subfolder, so the pattern has to take effect at both
  // depths.
  root.writeFile("a.zip", std::string(3000, 'a'));
  makeDirectory(root / "sub");
  root.writeFile("sub/b.zip", std::string(3000, 'b'));
  MainQueue queue;
  NotificationCenter notifications;
  std::weak_ptr<VolumeActor> realActor;
  AppCoordinatorServices services = commandLineServices(queue, notifications, "coordinator-live-exclusions-test");
  services.makeVolumeActor = realActorsKeptIn(realActor);
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();
  const auto await = [&]<class Answer>(std::optional<Answer>& answer) {
    return queue.drainUntil([&] { return answer.has_value(); }, 20s);
  };
  // Gives 0, 1 or 2. If the rule had removed just the top file the sum would be 0 + 1 = 1, which
  // satisfies neither of the waits below.
  const auto zipsIndexed = [&] {
    const IndexNode tree = realActor.lock()->publishedRoot();
    const std::optional<IndexNodeView> sub = tree.children().find("sub");
    return static_cast<int>(tree.children().find("a.zip").has_value()) +
           static_cast<int>(sub && sub->children().find("b.zip").has_value());
  };
  // Returns -1 when the status carries no coverage or no progress, so that missing data cannot
  // pass for a true count of 0. Call it once the scan has completed, since it expects the state
  // "complete".
  const auto excludedCount = [&] {
    std::optional<std::vector<QuorrelCLIVolumeStatus>> statuses;
    coordinator->cliVolumeStatuses(root.path(), false, false, [&](auto given) { statuses = std::move(given); });
    EXPECT_TRUE(await(statuses));
    const QuorrelCLIVolumeStatus& status = statuses->front();
    EXPECT_EQ(status.scanState, "complete");
    return status.coverage && status.coverage->bestKnownProgress ? status.coverage->bestKnownProgress->excludedCount
                                                                 : -1;
  };
  // Names the root itself as the target, which escalates to a full rescan, the kind that reads the
  // rules anew. It returns once the request is answered, so callers still have to wait for the new
  // tree.
  const auto rescanned = [&] {
    std::optional<AppCoordinator::RescanAnswer> answer;
    coordinator->cliRescan(root.path(), root.path(), [&](AppCoordinator::RescanAnswer given) { answer = given; });
    EXPECT_TRUE(await(answer));
    EXPECT_EQ(*answer, VolumeTargetedRescanOutcome::escalatedToFullRescan);
  };

  std::optional<AppCoordinator::Rejection> started;
  coordinator->cliStartScan(root.path(), false, false, [&](AppCoordinator::Rejection given) { started = given; });
  ASSERT_TRUE(await(started));
  const auto complete = [&] {
    const auto handle = coordinator->handles().find(root.path());
    return handle != coordinator->handles().end() && handle->second.status == VolumeActorHandleStatus::snapshot;
  };
  ASSERT_TRUE(queue.drainUntil(complete, 20s));
  EXPECT_EQ(zipsIndexed(), 2);
  EXPECT_EQ(excludedCount(), 0);

  // Writes to the same defaults object that the coordinator was given, and does so before the
  // rescan is requested, so the rule is in place when that scan starts.
  SettingsStore::setCustomExclusionPatterns({"*.zip"}, *services.defaults);
  rescanned();
  // complete() alone could still be true from the previous scan; the zip count shows that the new
  // tree has been published.
  ASSERT_TRUE(queue.drainUntil([&] { return complete() && zipsIndexed() == 0; }, 20s)) << "the rule applies at once";
  // One for a.zip and one for sub/b.zip.
  EXPECT_EQ(excludedCount(), 2);

  SettingsStore::setCustomExclusionPatterns({}, *services.defaults);
  rescanned();
  ASSERT_TRUE(queue.drainUntil([&] { return complete() && zipsIndexed() == 2; }, 20s)) << "and so does its removal";
  EXPECT_EQ(excludedCount(), 0);

  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  EXPECT_TRUE(queue.drainUntil([&] { return shutDown; }, 20s));
}

// A change under a watched root is published without a status delivery; the root's status still
// names the version its tree now stands at, in every field that carries one.
TEST(AppCoordinatorLiveScanTest, AWatchedRootsStatusNamesTheVersionTheWatchLastPublished) {
  TemporaryDirectory root;
  root.writeFile("a.txt", std::string(3000, 'a'));
  MainQueue queue;
  NotificationCenter notifications;
  std::weak_ptr<VolumeActor> realActor;
  AppCoordinatorServices services = commandLineServices(queue, notifications, "coordinator-live-version-test");
  services.makeVolumeActor = realActorsKeptIn(realActor);
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();
  const auto status = [&] {
    std::optional<std::vector<QuorrelCLIVolumeStatus>> statuses;
    coordinator->cliVolumeStatuses(root.path(), false, false, [&](auto given) { statuses = std::move(given); });
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a lambda that returns one. The fallbacks below keep a failed wait from dereferencing an
    // empty optional.
    EXPECT_TRUE(queue.drainUntil([&] { return statuses.has_value(); }, 20s));
    EXPECT_EQ(statuses.value_or(std::vector<QuorrelCLIVolumeStatus>{}).size(), 1u);
    return statuses && !statuses->empty() ? statuses->front() : QuorrelCLIVolumeStatus{};
  };

  std::optional<AppCoordinator::Rejection> started;
  coordinator->cliStartScan(root.path(), true, false, [&](AppCoordinator::Rejection given) { started = given; });
  ASSERT_TRUE(queue.drainUntil([&] { return started.has_value(); }, 20s));
  ASSERT_EQ(*started, std::nullopt);
  // Also requires that no scan activity is left. Otherwise the version noted next could be
  // overtaken by the scan's own publishing, and the wait for the new file would end too early.
  const auto watchingIdle = [&] {
    const auto handle = coordinator->handles().find(root.path());
    return handle != coordinator->handles().end() && handle->second.status == VolumeActorHandleStatus::watching &&
           !handle->second.scanActivity;
  };
  ASSERT_TRUE(queue.drainUntil(watchingIdle, 20s)) << "the scan completes and the root is watched";
  const std::uint64_t before = status().publishedVersion.value_or(0);

  root.writeFile("b.txt", "new");
  // Asks the actor for its version, so the wait does not depend on the coordinator's status, which
  // is what is being tested.
  ASSERT_TRUE(queue.drainUntil([&] { return realActor.lock()->publishedVersion() > before; }, 20s))
      << "the watch publishes the change";
  // All the fields below are compared within this one answer, so a further publish by the watch in
  // the meantime cannot make them disagree.
  const QuorrelCLIVolumeStatus after = status();
  ASSERT_TRUE(after.publishedVersion.has_value());
  EXPECT_GT(*after.publishedVersion, before);
  ASSERT_TRUE(after.coverage.has_value());
  EXPECT_EQ(after.coverage->publishedVersion, *after.publishedVersion);
  ASSERT_TRUE(after.completeness.has_value());
  for (const QuorrelCLICompletenessAssessment& assessment : after.completeness->assessments) {
    EXPECT_EQ(assessment.publishedVersion, *after.publishedVersion) << rawValue(assessment.subject);
  }

  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  EXPECT_TRUE(queue.drainUntil([&] { return shutDown; }, 20s));
}

// Everything in the scanned folder, hidden items too, with the kind of each.
std::vector<std::string> treeListing(const std::string& root) {
  std::vector<std::string> listing;
  // The iterator descends into subfolders and does not skip dot files. A folder gets a trailing
  // slash, so "sub" turning from folder to file would show; contents and sizes are not compared.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    listing.push_back(entry.path().string() + (entry.is_directory() ? "/" : ""));
  }
  // Directory iteration has no specified order, and the two listings are compared element by
  // element.
  std::ranges::sort(listing);
  return listing;
}

// The app writes nothing into what it scans: its watch proves itself alive by reading the root.
TEST(AppCoordinatorLiveScanTest, AWatchedScanARescanAndAQuitLeaveTheTreeAsItWas) {
  TemporaryDirectory root;
  root.writeFile("a.txt", std::string(3000, 'a'));
  root.writeFile(".hidden", "h");
  makeDirectory(root / "sub");
  root.writeFile("sub/b.txt", "b");
  // Taken after the test's own files are written and before the coordinator exists, so any later
  // difference arose while the app was at work.
  const std::vector<std::string> before = treeListing(root.path());
  MainQueue queue;
  NotificationCenter notifications;
  int probesArmed = 0;
  AppCoordinatorServices services = commandLineServices(queue, notifications, "coordinator-live-untouched-test");
  services.makeVolumeActor = [&](VolumeActorConfiguration configuration) {
    VolumeActorTestHooks hooks;
    // Told on the main queue, whose drain the test waits on.
    hooks.livenessProbeAnswered = [&](bool armed) {
      // The counter is changed on the queue, so it needs no lock against the polls that read it.
      // `armed` is captured by value because the hook has returned by the time the posted task
      // runs, and an answer of false adds nothing.
      queue.post([&probesArmed, armed] { probesArmed += armed ? 1 : 0; });
    };
    return std::make_shared<VolumeActorAdapter>(VolumeActor::make(std::move(configuration), std::move(hooks)));
  };
  auto coordinator = AppCoordinator::make(services);
  coordinator->start();

  std::optional<AppCoordinator::Rejection> started;
  coordinator->cliStartScan(root.path(), true, false, [&](AppCoordinator::Rejection given) { started = given; });
  ASSERT_TRUE(queue.drainUntil([&] { return started.has_value(); }, 20s));
  ASSERT_EQ(*started, std::nullopt);
  // Waiting for the first probe before asking for the rescan ties the later step from 1 to 2 to
  // the rescan.
  ASSERT_TRUE(queue.drainUntil([&] { return probesArmed == 1; }, 20s)) << "the watched scan's probe ran";

  std::optional<AppCoordinator::RescanAnswer> rescanned;
  coordinator->cliRescan(root.path(), root.path(), [&](AppCoordinator::RescanAnswer given) { rescanned = given; });
  ASSERT_TRUE(queue.drainUntil([&] { return rescanned.has_value(); }, 20s));
  ASSERT_TRUE(queue.drainUntil([&] { return probesArmed == 2; }, 20s)) << "and the rescan's";
  EXPECT_EQ(coordinator->handles().at(root.path()).watchState, QuorrelCLIWatchState::watching);

  bool shutDown = false;
  coordinator->shutDown([&] { shutDown = true; });
  // Fatal, because the listing below is meant to cover the shutdown as well and would say little
  // if taken before it finished.
  ASSERT_TRUE(queue.drainUntil([&] { return shutDown; }, 20s));
  EXPECT_EQ(treeListing(root.path()), before);
}

}  // namespace
}  // namespace quorrel::testing
