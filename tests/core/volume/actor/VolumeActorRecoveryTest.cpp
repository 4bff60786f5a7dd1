/*
 * Runs a whole VolumeActor over a real temporary folder while its watch events and its clock are
 * scripted. Most of the tests build a small tree, start the watch, change files with or without
 * reporting them, and then compare the published tree with the disk. They cover full recovery
 * after lost events, rescans of single subtrees, and changes that arrive while a scan is under
 * way. Gates and holds stop a scan at a chosen point, which fixes the order of scan, change and
 * event; the hooks behind them are set before the ScriptedWatch that receives them is built.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "core/volume/actor/VolumeActor.h"
#include "platform/fsevents/FileEventFlags.h"
#include "tests/core/volume/actor/ScriptedWatch.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"

namespace quorrel {
namespace {

using testing::event;
using testing::eventually;
using testing::FullRecoveryHold;
using testing::Gate;
using testing::ScriptedWatch;

// How long a test holds a scan at most, and waits at most for a held scan to arrive.
constexpr std::chrono::seconds kRecoveryHoldLimit{10};

// Recovery scans in tests never pause for the machine's load.
class UnpacedThrottle final : public RecoveryScanThrottle {
 public:
  // The wait handed to the base returns at once and nextDelay asks for zero, so neither of them
  // costs real time.
  UnpacedThrottle() : RecoveryScanThrottle([](Clock::Duration, std::stop_token) {}) {}
  Clock::Duration nextDelay() override { return Clock::Duration::zero(); }
};

// Has the shape ScriptedWatch takes for adjusting a configuration; tests that change more call it
// from their own lambda.
void unpacedRecovery(VolumeActorConfiguration& configuration) {
  configuration.recoveryScanThrottle = std::make_shared<UnpacedThrottle>();
}

// A walk that gives up at once, as one whose reads stayed blocked.
class FailingEnumerator final : public FilesystemEnumerating {
 public:
  // The first step already ends the walk, so the scan fails without having seen a single entry.
  OrderedFilesystemEnumerationStep next(const std::stop_token&) override { return EnumerationWorkerBudgetExhausted{}; }
  void settleCurrentEntry(const std::stop_token&, bool, bool, std::optional<HardlinkID>) override {}
};

// Tests rely on this shape: six folders below the root, each with one file of 5000 or 9000 bytes.
// A change in a/sub/two touches a/sub and a and leaves the other four folders as they were, which
// is where the counts 2 and 4 in the first test come from.
void writeRecoveryTree(const testing::TemporaryDirectory& root) {
  for (const std::string folder : {"a", "b", "c"}) {
    testing::makeDirectory(root / folder);
    testing::makeDirectory(root / (folder + "/sub"));
    root.writeFile(folder + "/one", std::string(5000, 'o'));
    root.writeFile(folder + "/sub/two", std::string(9000, 't'));
  }
}

TEST(VolumeActorRecoveryTest, LostEventsRecoverTheWholeRootAdoptingWhatDidNotChange) {
  // Shared with the hook, so the statistics stay valid for as long as the hook can still be
  // called.
  auto adoption = std::make_shared<ScanSubtreeAdoptionStatistics>();
  VolumeActorTestHooks hooks;
  hooks.fullRecoveryInstalled = [adoption](const ScanSubtreeAdoptionStatistics& statistics) { *adoption = statistics; };
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, unpacedRecovery);
  writeRecoveryTree(watch.root);
  watch.start();

  // Changes nobody reported: only the recovery can find them.
  watch.root.writeFile("a/sub/two", std::string(30000, 'T'));
  watch.root.writeFile("unreported", std::string(7000, 'u'));
  // Waiting for this request first means the next call finds the recovery already asked for.
  watch.actor->simulateWatchEventLoss().get();
  watch.actor->waitForFullRescan().get();

  EXPECT_EQ(watch.actor->currentFullRescanScheduledCount().get(), 1);
  EXPECT_TRUE(watch.published("unreported"));
  // The walk reads the disk independently of the actor, so equal totals rule out both a missed
  // file and one counted twice.
  EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
  EXPECT_EQ(adoption->directoryHitCount, 4) << "b, b/sub, c and c/sub came over unchanged";
  EXPECT_EQ(adoption->directoryNotAllChildrenAdoptedCount, 2) << "a and a/sub hold the changed file";
  const VolumeActorScanStatus status = watch.actor->scanStatus().get();
  EXPECT_EQ(status.tier, VolumeTier::liveLocal);
  EXPECT_EQ(status.degradationReason, std::nullopt) << "why the recovery paused live updates";
  EXPECT_EQ(status.scanActivity, std::nullopt);
  ASSERT_TRUE(status.coverage);
  EXPECT_EQ(status.coverage->source(), ScanCoverageSource::fullRecovery);
  // A full recovery goes out as a targetedRescan update too, with the root as its single changed
  // path.
  const auto update = watch.lastUpdate(IndexUpdate::Kind::targetedRescan);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->changedPaths, std::vector<std::string>{watch.root.path()});
}

// A recovery reads the root on a worker. The volume let go meanwhile (its timers run out) takes
// its queue with it only once that read has answered: the answer lands on a queue, not on freed
// memory.
TEST(VolumeActorRecoveryTest, AVolumeLetGoWhileItsRecoveryReadsTheRootLeavesTheAnswerAQueue) {
  // Counts finished root reads and so tells the two apart: it is 0 during the first scan's read
  // and 1 during the recovery's. The counter and gates are shared with the hooks rather than owned
  // by the test's watch, because the recovery's read goes on after the actor is gone.
  auto reads = std::make_shared<std::atomic<int>>(0);
  auto held = std::make_shared<Gate>();
  auto released = std::make_shared<Gate>();
  auto answered = std::make_shared<Gate>();
  VolumeActorTestHooks hooks;
  hooks.rootMetadataCompletion = [reads, answered] {
    // fetch_add returns the value before the addition, so 1 means that the second read, the
    // recovery's, has just completed.
    if (reads->fetch_add(1) == 1) {
      answered->open();
    }
  };
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, [reads, held, released](VolumeActorConfiguration& configuration) {
    unpacedRecovery(configuration);
    configuration.rootMetadataReader = [reads, held, released](const std::string& path, const ScanIOControl& control) {
      if (reads->load() == 1) {  // the recovery's read, after the first scan's
        // Opened before the wait, so the test knows that the worker is inside the read and not
        // merely about to start it.
        held->open();
        (void)released->waitFor(kRecoveryHoldLimit);
      }
      return VolumeRootMetadataProbeResult::read(path, control);
    };
  });
  writeRecoveryTree(watch.root);
  watch.start();
  watch.actor->simulateWatchEventLoss().get();
  ASSERT_TRUE(held->waitFor(kRecoveryHoldLimit));

  // The exchange empties the watch's reference, and the temporary it returns dies at the end of
  // this statement. Only the weak pointer is left here, so it can show when the actor is really
  // gone.
  const std::weak_ptr<VolumeActor> volume = std::exchange(watch.actor, nullptr);
  ASSERT_TRUE(eventually([&] { return volume.expired(); }));
  // Short of the read's 10 s deadline: the timers that held the queue fire and let it go.
  watch.clock.advance(std::chrono::seconds(5));
  // The read may return only now, after the actor has expired and the clock has moved, so its
  // answer meets the state under test.
  released->open();
  ASSERT_TRUE(answered->waitFor(kRecoveryHoldLimit));
  // The answer goes out right after the read returned.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(VolumeActorRecoveryTest, ARequestWhileARecoveryRunsPausesTheWatchAndKeepsTheOldTree) {
  VolumeActorTestHooks hooks;
  FullRecoveryHold hold(hooks);
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, unpacedRecovery);
  // The root path exists only once the watch is built, while the hold had to be put into the hooks
  // before that; hence the separate call.
  hold.holdScansOf(watch.root.path());
  writeRecoveryTree(watch.root);
  watch.start();
  watch.root.writeFile("unreported", "u");

  watch.actor->simulateWatchEventLoss().get();
  ASSERT_TRUE(hold.entered());
  EXPECT_EQ(watch.actor->scanStatus().get().scanActivity, VolumeScanActivity::fullRecovery);
  // A second loss arrives while the recovery's scan is held. The tree being read may lack changes
  // from that loss, so it must not be installed, and the actor falls back to the snapshot tier.
  watch.deliver({event(watch.root.path(), FileEventFlags::userDropped)});
  hold.release();
  watch.actor->waitForFullRescan().get();

  const VolumeActorScanStatus status = watch.actor->scanStatus().get();
  EXPECT_EQ(status.tier, VolumeTier::snapshot);
  EXPECT_EQ(status.degradationReason, std::string(VolumeActor::recoveryOvertakenReason));
  // The first trigger comes from the simulated loss, the second from the event delivered during
  // the hold.
  EXPECT_EQ(status.lastRecoveryTriggers,
            (std::vector<WatchRecoveryTrigger>{WatchRecoveryTrigger::kernelDropped, WatchRecoveryTrigger::userDropped}));
  EXPECT_FALSE(watch.published("unreported")) << "the recovered tree was not installed";
  EXPECT_EQ(watch.actor->currentFullRescanScheduledCount().get(), 1) << "the second request started nothing";
  EXPECT_FALSE(watch.actor->watchRecoveryRequests().get().pendingFullRescan);
}

TEST(VolumeActorRecoveryTest, AUserRescanCancelsARunningRecoveryWithoutAMessage) {
  VolumeActorTestHooks hooks;
  FullRecoveryHold hold(hooks);
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, unpacedRecovery);
  hold.holdScansOf(watch.root.path());
  watch.start();
  watch.actor->simulateWatchEventLoss().get();
  ASSERT_TRUE(hold.entered());
  // Asked for before the release, so the recovery is certain to be still running when the user
  // rescan replaces it.
  watch.actor->rescan().get();
  hold.release();
  ASSERT_TRUE(eventually([&] { return testing::scanEnded(*watch.actor); }));
  watch.actor->waitForFullRescan().get();
  const VolumeActorScanStatus status = watch.actor->scanStatus().get();
  EXPECT_EQ(status.tier, VolumeTier::liveLocal);
  EXPECT_EQ(status.degradationReason, std::nullopt);
  // A cancelled recovery leaves no triggers, neither current nor last, whereas the overtaken one
  // in the test above keeps both of its triggers as last.
  EXPECT_EQ(status.recoveryTriggers, std::vector<WatchRecoveryTrigger>{});
  EXPECT_EQ(status.lastRecoveryTriggers, std::vector<WatchRecoveryTrigger>{});
}

TEST(VolumeActorRecoveryTest, QueuedSubtreesWaitForTheDebounceAndTooManyBecomeOneFullRecovery) {
  ScriptedWatch watch(VolumeTier::liveLocal, {}, unpacedRecovery);
  writeRecoveryTree(watch.root);
  watch.start();
  watch.root.writeFile("b/sub/unreported", std::string(3000, 'u'));
  // The event names a file, but what gets queued is the folder that holds it, b/sub.
  watch.deliver({event(watch.root / "b/sub/two", FileEventFlags::itemModified | FileEventFlags::mustScanSubDirs)});
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees,
            std::vector<std::string>{watch.root / "b/sub"});

  // The debounce is 2 s: after 1900 ms the folder is still queued, and the next 100 ms complete
  // the wait.
  watch.clock.advance(std::chrono::milliseconds(1900));
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees.size(), 1u) << "still gathering";
  watch.clock.advance(std::chrono::milliseconds(100));
  // The tree is published a moment before the update goes out.
  ASSERT_TRUE(eventually([&] { return watch.lastUpdate(IndexUpdate::Kind::targetedRescan).has_value(); }));
  EXPECT_TRUE(watch.published("b/sub/unreported"));
  const auto rescanned = watch.lastUpdate(IndexUpdate::Kind::targetedRescan);
  EXPECT_EQ(rescanned->changedPaths, std::vector<std::string>{watch.root / "b/sub"});
  EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
  // No full rescan so far, so the count of 1 expected further down can only come from the flood.
  EXPECT_EQ(watch.actor->currentFullRescanScheduledCount().get(), 0);

  std::vector<FileEvent> flood;
  // These folders share no parent below the root, so when the queue gives up on single scopes the
  // root is the only scope that covers them all.
  for (int folder = 0; folder < 1025; ++folder) {
    const std::string path = watch.root / ("many" + std::to_string(folder));
    testing::makeDirectory(path);
    flood.push_back(event(path, FileEventFlags::itemCreated | FileEventFlags::itemIsDir));
  }
  watch.deliver(std::move(flood));
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees,
            std::vector<std::string>{watch.root.path()});
  // The clock moves inside the poll because the debounce may be armed only after an earlier step;
  // a single advance could come too soon and leave the test waiting.
  ASSERT_TRUE(eventually([&] {
    watch.clock.advance(std::chrono::seconds(2));
    return watch.actor->currentFullRescanScheduledCount().get() == 1;
  }));
  watch.actor->waitForFullRescan().get();
  const VolumeActorScanStatus status = watch.actor->scanStatus().get();
  EXPECT_EQ(status.lastRecoveryTriggers, std::vector<WatchRecoveryTrigger>{WatchRecoveryTrigger::targetedScopeOverflow});
  EXPECT_EQ(status.tier, VolumeTier::liveLocal);
}

TEST(VolumeActorRecoveryTest, SubtreeRequestsAnswerWithTheirOutcome) {
  // Scans started once the cases below ran wait here, so the user rescan is still running when asked.
  auto holdsScans = std::make_shared<std::atomic<bool>>(false);
  auto released = std::make_shared<Gate>();
  VolumeActorTestHooks hooks;
  // The flag is atomic because the hook may run on another thread than the test that sets it.
  // While it is false, scans pass straight through.
  hooks.scanEntry = [holdsScans, released] {
    if (*holdsScans) {
      (void)released->waitFor(kRecoveryHoldLimit);  // a failed test still ends
    }
  };
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, [](VolumeActorConfiguration& configuration) {
    unpacedRecovery(configuration);
    // The tree has no a/skipped, so the rejection expected below rests on the rule and not on
    // anything found on disk.
    configuration.exclusions = ExclusionRules({[](std::string_view path) { return path.ends_with("/skipped"); }});
  });
  writeRecoveryTree(watch.root);
  watch.start();
  watch.root.writeFile("a/sub/new", std::string(4000, 'n'));
  watch.root.writeFile("b/one", std::string(40000, 'g'));
  watch.root.writeFile("c/sub/later", std::string(4000, 'l'));

  struct Case {
    std::string path;
    bool immediate;
    VolumeTargetedRescanOutcome outcome;
    std::string appears;  // relative path published afterwards, if any
  };
  // The row for b/one names a file and no new path appears. Its growth from 5000 to 40000 bytes
  // shows in the total size compared after the loop instead.
  const std::vector<Case> cases{
      {"/elsewhere", true, VolumeTargetedRescanOutcome::rejectedOutsideRoot, ""},
      {watch.root / "a/skipped", true, VolumeTargetedRescanOutcome::rejectedExcluded, ""},
      {watch.root / "a/sub", true, VolumeTargetedRescanOutcome::started, "a/sub/new"},
      {watch.root / "b/one", true, VolumeTargetedRescanOutcome::started, ""},
      {watch.root / "c/sub", false, VolumeTargetedRescanOutcome::started, "c/sub/later"},
  };
  for (const Case& request : cases) {
    EXPECT_EQ(watch.actor->rescanSubtree(request.path, request.immediate).get(), request.outcome) << request.path;
    if (!request.appears.empty()) {
      EXPECT_TRUE(eventually([&] { return watch.published(request.appears).has_value(); })) << request.path;
    }
  }
  EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
  *holdsScans = true;
  // The root given as a subtree becomes a full rescan. That scan now blocks in scanEntry, so the
  // same request made again finds it running and is covered by it.
  EXPECT_EQ(watch.actor->rescanSubtree(watch.root.path(), true).get(),
            VolumeTargetedRescanOutcome::escalatedToFullRescan);
  EXPECT_EQ(watch.actor->rescanSubtree(watch.root.path(), true).get(),
            VolumeTargetedRescanOutcome::coveredByInFlightRescan)
      << "the user rescan is still running";
  released->open();
  EXPECT_TRUE(eventually([&] { return testing::scanEnded(*watch.actor); }));
}

TEST(VolumeActorRecoveryTest, AFailedSubtreeScanLeavesTheIndexAloneAndAsksForAFullRecovery) {
  VolumeActorTestHooks hooks;
  // Captured by reference because the path is known only once the watch has a root. It is declared
  // before the watch, so it outlives it, and it is set before start.
  std::string failing;
  hooks.configureRecoveryScanner = [&failing](Scanner& scanner) {
    // Only a scan rooted at exactly this folder fails. The full recovery starts at the root, keeps
    // its real enumerator and can therefore still find the file.
    if (scanner.rootPath() == failing) {
      scanner.enumeratorForTesting = std::make_shared<FailingEnumerator>();
    }
  };
  FullRecoveryHold hold(hooks);
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, unpacedRecovery);
  hold.holdScansOf(watch.root.path());
  writeRecoveryTree(watch.root);
  failing = watch.root / "a";
  watch.start();
  watch.root.writeFile("a/unreported", "u");
  // Taken before the request, so the same number afterwards shows that the failed scan published
  // nothing.
  const std::uint64_t version = watch.actor->publishedVersion();

  // The answer arrives after the immediate scan has failed, so it reports the escalation and not
  // merely a start.
  EXPECT_EQ(watch.actor->rescanSubtree(watch.root / "a", true).get(),
            VolumeTargetedRescanOutcome::escalatedToFullRescan);
  // With the full recovery held, the index can be read in the state the failed subtree scan left
  // behind.
  ASSERT_TRUE(hold.entered());
  EXPECT_EQ(watch.actor->publishedVersion(), version);
  EXPECT_FALSE(watch.published("a/unreported"));
  EXPECT_EQ(watch.actor->scanStatus().get().recoveryTriggers,
            std::vector<WatchRecoveryTrigger>{WatchRecoveryTrigger::targetedRecoveryFailed});
  hold.release();
  watch.actor->waitForFullRescan().get();
  EXPECT_TRUE(watch.published("a/unreported")) << "the full recovery found it";
}

TEST(VolumeActorRecoveryTest, SubtreeRescansKeepEachHardLinkedFileCountedOnce) {
  ScriptedWatch watch(VolumeTier::liveLocal, {}, unpacedRecovery);
  writeRecoveryTree(watch.root);
  // Owner inside with a name outside, owner outside with a name inside, two names inside.
  ASSERT_EQ(link((watch.root / "a/one").c_str(), (watch.root / "b/one-from-a").c_str()), 0);
  ASSERT_EQ(link((watch.root / "c/one").c_str(), (watch.root / "a/sub/one-from-c").c_str()), 0);
  ASSERT_EQ(link((watch.root / "a/sub/two").c_str(), (watch.root / "a/two-again").c_str()), 0);
  watch.start();
  // Nothing on disk changes after this point, so a different total after a rescan means a linked
  // file was counted twice or lost its size.
  const std::int64_t total = testing::bruteForceWalk(watch.root.path()).allocatedBytes;
  ASSERT_EQ(watch.actor->publishedRoot().size(), total);
  const std::size_t owners = watch.actor->identityBookkeeping().get().ownerCount;

  // Each subtree cuts the links differently. a holds both names of sub/two, while a/sub separates
  // them; b holds only the second name of a/one, and c only the first name of the file linked into
  // a/sub.
  for (const std::string subtree : {"a", "a/sub", "b", "c"}) {
    EXPECT_EQ(watch.actor->rescanSubtree(watch.root / subtree, true).get(), VolumeTargetedRescanOutcome::started);
    EXPECT_EQ(watch.actor->publishedRoot().size(), total) << "after " << subtree;
  }
  EXPECT_EQ(watch.actor->identityBookkeeping().get().ownerCount, owners);
  EXPECT_EQ(watch.actor->currentFullRescanScheduledCount().get(), 0);
}

// Holds the next recovery scan of one folder once its producer has ended: the walk has read all
// of the folder and sent how it finished, but the actor decides on the scan only after the
// release, so whatever the test changes meanwhile reaches the tree only through the watch.
class RecoveryScanHold {
 public:
  // A two-way handshake: the scan opens reached and then waits for released, while the test waits
  // for reached and then opens released.
  struct Held {
    Gate reached;
    Gate released;
  };

  // The hook captures the shared state and not this, so it stays valid even if a scan outlives the
  // hold. The mutex guards only the choice of the scan; the wait runs later in the producer's
  // callback without it, so other scans and a new holdOnceRead are not blocked.
  explicit RecoveryScanHold(VolumeActorTestHooks& hooks) {
    hooks.configureRecoveryScanner = [state = state_](Scanner& scanner) {
      std::lock_guard lock(state->mutex);
      if (!state->armed || scanner.rootPath() != state->folder) {
        return;
      }
      // Taking the armed entry out makes the hold good for one scan: a later scan of the same
      // folder runs freely until holdOnceRead is called again.
      scanner.producerDidFinishForTesting = [held = std::exchange(state->armed, nullptr)] {
        held->reached.open();
        // A test that failed before releasing still lets the scan, and so the actor's shutdown, end.
        (void)held->released.waitFor(kRecoveryHoldLimit);
      };
    };
  }

  // Call this before asking for the rescan, or the scan may be configured without the hold. The
  // result is shared with the scan's callback, so it stays valid whichever side finishes first;
  // arming again replaces an entry no scan has taken.
  std::shared_ptr<Held> holdOnceRead(std::string folder) {
    std::lock_guard lock(state_->mutex);
    state_->folder = std::move(folder);
    state_->armed = std::make_shared<Held>();
    return state_->armed;
  }

  static ::testing::AssertionResult reached(Held& held) {
    if (!held.reached.waitFor(kRecoveryHoldLimit)) {
      return ::testing::AssertionFailure() << "the held folder's scan never ended its walk";
    }
    return ::testing::AssertionSuccess();
  }

  static void release(Held& held) { held.released.open(); }

 private:
  struct State {
    std::mutex mutex;
    std::string folder;
    std::shared_ptr<Held> armed;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Waits for the running scan alone. Folders may still be queued afterwards, because the clock is
// not moved.
bool noSubtreeScanRuns(ScriptedWatch& watch) {
  return eventually([&] { return !watch.actor->scanStatus().get().scanActivity; });
}

// Runs the rescan loop dry: whenever nothing is scanned and folders wait for the loop's debounce,
// the test clock passes it.
bool subtreeScansSettled(ScriptedWatch& watch) {
  return eventually([&] {
    // The running scan is checked first, so the clock is left alone until that scan has ended.
    if (watch.actor->scanStatus().get().scanActivity) {
      return false;
    }
    if (watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees.empty()) {
      return true;
    }
    // Two seconds cover the whole debounce. Returning false makes the next poll look again, since
    // the advance may have started another scan.
    watch.clock.advance(std::chrono::seconds(2));
    return false;
  });
}

TEST(VolumeActorRecoveryTest, ChangesAppliedWhileASubtreeIsScannedStay) {
  VolumeActorTestHooks hooks;
  RecoveryScanHold hold(hooks);
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, unpacedRecovery);
  writeRecoveryTree(watch.root);
  // Written before start, so these entries are already published and their later rename or move
  // has something to act on.
  watch.root.writeFile("a/sub/before", std::string(6000, 'r'));
  testing::makeDirectory(watch.root / "a/sub/inner");
  watch.root.writeFile("a/sub/inner/kept", std::string(8000, 'k'));
  watch.start();

  // Inside the subtree: a file removed, one created, one renamed and a folder moved out of it.
  auto held = hold.holdOnceRead(watch.root / "a/sub");
  // The first rescan is not immediate, yet it starts without any move of the clock; the debounce
  // holds back only those that follow.
  EXPECT_EQ(watch.actor->rescanSubtree(watch.root / "a/sub", false).get(), VolumeTargetedRescanOutcome::started);
  ASSERT_TRUE(RecoveryScanHold::reached(*held));
  // The walk is over, so the held result still lists two, before and inner/kept and knows neither
  // new nor after. Installing it as read would undo each of the changes made here.
  ASSERT_EQ(unlink((watch.root / "a/sub/two").c_str()), 0);
  watch.root.writeFile("a/sub/new", std::string(4000, 'n'));
  ASSERT_EQ(rename((watch.root / "a/sub/before").c_str(), (watch.root / "a/sub/after").c_str()), 0);
  ASSERT_EQ(rename((watch.root / "a/sub/inner").c_str(), (watch.root / "c/inner").c_str()), 0);
  // A rename is reported once for the old name and once for the new one, so the actor has to look
  // at both paths to see which still exists.
  watch.deliver({event(watch.root / "a/sub/two", FileEventFlags::itemRemoved | FileEventFlags::itemIsFile),
                 event(watch.root / "a/sub/new", FileEventFlags::itemCreated | FileEventFlags::itemIsFile),
                 event(watch.root / "a/sub/before", FileEventFlags::itemRenamed | FileEventFlags::itemIsFile),
                 event(watch.root / "a/sub/after", FileEventFlags::itemRenamed | FileEventFlags::itemIsFile),
                 event(watch.root / "a/sub/inner", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir),
                 event(watch.root / "c/inner", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir)});
  RecoveryScanHold::release(*held);
  ASSERT_TRUE(noSubtreeScanRuns(watch));
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees,
            std::vector<std::string>{watch.root / "c/inner"})
      << "the folder that moved out is rescanned where it went";
  ASSERT_TRUE(subtreeScansSettled(watch));
  EXPECT_FALSE(watch.published("a/sub/two"));
  EXPECT_TRUE(watch.published("a/sub/new"));
  EXPECT_FALSE(watch.published("a/sub/before"));
  EXPECT_TRUE(watch.published("a/sub/after"));
  EXPECT_FALSE(watch.published("a/sub/inner")) << "the moved folder is not brought back";
  EXPECT_TRUE(watch.published("c/inner/kept"));
  EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);

  // The folder above the subtree moved away.
  held = hold.holdOnceRead(watch.root / "b/sub");
  EXPECT_EQ(watch.actor->rescanSubtree(watch.root / "b/sub", false).get(), VolumeTargetedRescanOutcome::started);
  watch.clock.advance(std::chrono::seconds(2));  // the loop waits out its debounce after the rescans above
  ASSERT_TRUE(RecoveryScanHold::reached(*held));
  // The scanned folder now lies under moved/sub, so the held result describes a path that no
  // longer exists. Installing it there would bring b back.
  ASSERT_EQ(rename((watch.root / "b").c_str(), (watch.root / "moved").c_str()), 0);
  watch.deliver({event(watch.root / "b", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir),
                 event(watch.root / "moved", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir)});
  RecoveryScanHold::release(*held);
  ASSERT_TRUE(subtreeScansSettled(watch));
  EXPECT_FALSE(watch.published("b")) << "the moved folder is not brought back";
  EXPECT_TRUE(watch.published("moved/sub/two"));

  EXPECT_EQ(watch.actor->currentFullRescanScheduledCount().get(), 0) << "nothing needed the whole root";
  EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
}

TEST(VolumeActorRecoveryTest, ASubtreeScanKeepsTheSizeOfAHardLinkedFileWhoseNamesOutsideChangeMeanwhile) {
  VolumeActorTestHooks hooks;
  RecoveryScanHold hold(hooks);
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, unpacedRecovery);
  writeRecoveryTree(watch.root);
  // Two names inside a and one outside; and one name inside a of a file first named outside.
  ASSERT_EQ(link((watch.root / "a/sub/two").c_str(), (watch.root / "a/two-again").c_str()), 0);
  ASSERT_EQ(link((watch.root / "a/sub/two").c_str(), (watch.root / "b/two-from-a").c_str()), 0);
  watch.start();
  // Linked after the start and reported through the watch, so c/one was published as the owner of
  // the size before its second name appeared.
  ASSERT_EQ(link((watch.root / "c/one").c_str(), (watch.root / "a/one-from-c").c_str()), 0);
  watch.deliver({event(watch.root / "a/one-from-c", FileEventFlags::itemCreated | FileEventFlags::itemIsFile)});
  auto expectEachFileCountedOnce = [&](const std::string& after) {
    EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes)
        << "after " << after;
  };
  expectEachFileCountedOnce("the new link");

  // The name outside goes while a is scanned: the names inside carry the size again.
  auto held = hold.holdOnceRead(watch.root / "a");
  EXPECT_EQ(watch.actor->rescanSubtree(watch.root / "a", false).get(), VolumeTargetedRescanOutcome::started);
  ASSERT_TRUE(RecoveryScanHold::reached(*held));
  // The held scan read a while this third name still existed. If the size had been left to the
  // name in b, the file would now count nowhere.
  ASSERT_EQ(unlink((watch.root / "b/two-from-a").c_str()), 0);
  watch.deliver({event(watch.root / "b/two-from-a", FileEventFlags::itemRemoved | FileEventFlags::itemIsFile)});
  RecoveryScanHold::release(*held);
  ASSERT_TRUE(subtreeScansSettled(watch));
  expectEachFileCountedOnce("the name outside went");

  // A file is written through its name outside while a is scanned: the size the watch saw stays.
  held = hold.holdOnceRead(watch.root / "a");
  EXPECT_EQ(watch.actor->rescanSubtree(watch.root / "a", false).get(), VolumeTargetedRescanOutcome::started);
  watch.clock.advance(std::chrono::seconds(2));  // the loop was still gathering after the first rescan
  ASSERT_TRUE(RecoveryScanHold::reached(*held));
  // The file grows from 5000 to 20000 bytes, but the held scan met its name in a at the old size.
  // Installing the result must not bring the 5000 back.
  watch.root.writeFile("c/one", std::string(20000, 'g'));
  watch.deliver({event(watch.root / "c/one", FileEventFlags::itemModified | FileEventFlags::itemIsFile)});
  RecoveryScanHold::release(*held);
  ASSERT_TRUE(subtreeScansSettled(watch));
  expectEachFileCountedOnce("the write through the name outside");
  EXPECT_EQ(watch.actor->currentFullRescanScheduledCount().get(), 0);
}

TEST(VolumeActorRecoveryTest, AFileLinkedOutsideAfterASubtreeScanMetItsNameStillCountsOnce) {
  // Holds the subtree scan right after the actor took in its records: the folder holds one file.
  struct Held {
    Gate reached;
    Gate released;
  };
  auto held = std::make_shared<Held>();
  VolumeActorTestHooks hooks;
  hooks.recoveryScanEvent = [held](const ScanEvent& event) {
    // Only a batch of records stops the scan; other events pass, so the hold falls after the file
    // was met and before the result is installed.
    if (std::holds_alternative<std::vector<ScanRecord>>(event)) {
      held->reached.open();
      (void)held->released.waitFor(kRecoveryHoldLimit);
    }
  };
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, unpacedRecovery);
  writeRecoveryTree(watch.root);
  watch.start();

  // The scan met the file's only name; a second name appears outside before the scan is installed.
  EXPECT_EQ(watch.actor->rescanSubtree(watch.root / "a/sub", false).get(), VolumeTargetedRescanOutcome::started);
  ASSERT_TRUE(held->reached.waitFor(kRecoveryHoldLimit));
  // When its record was made the file had a single name, so nothing in the scan marks it as
  // shared. The second name has to be taken into account when the result is installed.
  ASSERT_EQ(link((watch.root / "a/sub/two").c_str(), (watch.root / "b/two-linked").c_str()), 0);
  watch.deliver({event(watch.root / "b/two-linked", FileEventFlags::itemCreated | FileEventFlags::itemIsFile)});
  held->released.open();
  ASSERT_TRUE(subtreeScansSettled(watch));

  EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
  // a/sub contains only this file, so walking that folder gives its size once. The test leaves
  // open which name carries the size, but if both did, the sum would be twice as large.
  EXPECT_EQ(watch.published("a/sub/two")->size() + watch.published("b/two-linked")->size(),
            testing::bruteForceWalk(watch.root / "a/sub").allocatedBytes);
  EXPECT_EQ(watch.actor->currentFullRescanScheduledCount().get(), 0);
}

}  // namespace
}  // namespace quorrel
