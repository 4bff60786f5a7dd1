/*
 * Runs targeted rescans against a scripted host, from a request for a folder to the installed
 * subtree. A request is either answered at once or needs a read of its path; the queue's loop then
 * takes the waiting folders, reads each folder's status, scans it and replaces its subtree. The
 * host holds each asynchronous reply until the test releases it, so the order of steps is fixed:
 * advance the clock, run the posted tasks, answer the read, end the scan. Queue, recovery requests
 * and full recovery are the real classes and share their state with the rescans.
 */
#include "core/volume/actor/VolumeTargetedRescans.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using RescanOutcome = VolumeTargetedRescanOutcome;

// The live tree as the identity ledger reads it: empty.
class EmptyLedgerTree final : public VolumeIdentityLedger::Tree {
 public:
  Item itemAt(std::string_view) override { return {}; }
  std::optional<std::int64_t> fileSize(const std::string&, const HardlinkID&) override { return std::nullopt; }
  ScanBuilder::IndexedPaths indexedPaths(std::string_view) override { return {}; }
  void chargeFile(const std::string&, std::int64_t) override {}
};

// The volume as its recoveries see it, scripted: posted and delayed tasks, path reads and scans
// wait until the test hands them on; what the rescans did to the tree is recorded.
class ScriptedRescanHost final : public VolumeTargetedRescans::Host, public VolumeFullRecovery::Host {
 public:
  bool isShuttingDown() const override { return false; }
  bool isUnavailable() const override { return unavailable; }
  bool scanIsRunning() const override { return initialScanRunning; }
  bool scanIsComplete() const override { return !initialScanRunning; }
  bool abortIsPending() const override { return false; }
  bool subtreeRescanIsRunning() const override { return false; }
  bool watchesLive() const override { return true; }
  // Degraded follows from the recorded stop reason, so once a rescan stops the watch, later
  // queries see that state too.
  bool isDegraded() const override { return !stoppedWith.empty(); }
  void post(Task task) override { posted.push_back(std::move(task)); }
  DelayedTask postAfter(Clock::Duration delay, Task task) override {
    delays.push_back(delay);
    // When the delay ends the task is only queued, as on a real actor, so a test needs both
    // clock.advance and runPosted. The lambda is mutable because it moves the captured task out.
    return clock.scheduleAfter(delay, [this, task = std::move(task)]() mutable { posted.push_back(std::move(task)); });
  }
  // Counts the call but starts no scan, so the rescans see that asking for the root had no effect.
  void rescanRoot() override { ++rootRescans; }
  void probeRoot(std::stop_token, VolumeFullRecovery::ProbeReply) override {}
  ResolvedRootMetadata resolveRoot(const ScanIOResult<VolumeRootMetadataProbeResult>&) override { return {}; }
  // There is one slot for the reply, so a second read before the first is answered would overwrite
  // it.
  void readPathStatus(const std::string& path, std::stop_token, VolumeTargetedRescans::PathStatusReply reply) override {
    readPaths.push_back(path);
    pathRead = std::move(reply);
  }
  bool reconcileItem(const std::string& path, const WatchPathStatus&) override {
    reconciledItems.push_back(path);
    return true;
  }
  std::uint64_t indexVersion() const override { return 1; }
  std::int64_t heldMetadataCount() const override { return 0; }
  const FilesystemMetadataContext& metadataContext() const override { return context; }
  std::uint64_t observationGeneration() const override { return 1; }
  ScanBuilderPredecessor liveTree() override {
    return {IndexNode("/volume", 0, {}, NodeKind::directory, std::nullopt), FilesystemMetadataSnapshot::empty()};
  }
  const VolumeIdentityLedger& liveIdentities() const override { return ledger; }
  VolumeIdentityLedger& liveLedger() override { return ledger; }
  VolumeIdentityLedger::Tree& liveLedgerTree() override { return tree; }
  bool initialScanIsBuilding() const override { return false; }
  void recordInitialScanIdentity(ScanRecord) override {}
  bool holdsFolder(const std::string&) const override { return true; }
  bool removeIndexedPaths(const std::vector<IndexedFilesystemPath>&, const std::vector<IndexedFilesystemPath>&) override {
    return true;
  }
  void replaceSubtree(const std::string& path, const IndexNode& subtree, FilesystemMetadataSnapshot) override {
    replacedSubtrees.push_back(path);
    replacedSubtreeDates.push_back(subtree.mtime());
  }
  void replaceSubtreeUnreadable(const std::string& path, const std::vector<ScanUnreadableObservation>& met,
                                std::int64_t metCount, std::int64_t) override {
    replacedUnreadable.push_back({path, met.size(), metCount});
  }
  void publishSubtreeChange(const std::string& path, const std::vector<FSDelta>&) override {
    publishedSubtrees.push_back(path);
  }
  // Nothing is scanned: the root is noted and both handlers are kept, for the test to feed events
  // in and end the scan when it chooses.
  void runScan(Scanner scanner, std::stop_token, ScanEventBufferDiagnosticKind,
               VolumeFullRecovery::ScanEventHandler onEvent, VolumeFullRecovery::ScanEndHandler onEnd) override {
    scannedRoots.push_back(scanner.rootPath());
    scanEvent = std::move(onEvent);
    scanEnd = std::move(onEnd);
  }
  void finishScanDiagnostics(std::optional<Uuid>, const std::optional<ScanCompletion>&) override {}
  void sealCompletedDirectories(ScanBuilder&, const std::vector<ScanDirectoryCompletion>&) override {}
  void examineReplay(std::vector<FSDelta> deltas, BoundedFSDeltaAccumulator*, std::function<bool()> stillWanted,
                     VolumeFullRecovery::ReplayReady done) override {
    // Replies within the call; the pointer refers to the local parameter, so it is valid only
    // until done returns, and null tells that the replay is no longer wanted.
    done(stillWanted() ? &deltas : nullptr);
  }
  void installTree(ScanBuilder::FinalizedTree, VolumeIdentityLedger, const FilesystemMetadataContext&,
                   const std::vector<FSDelta>&, const ScanSubtreeAdoptionStatistics&, bool) override {}
  void stopWatch(std::string reason) override { stoppedWith = std::move(reason); }
  void statusChanged(bool) override {}
  void recoveryEnded() override {}

  void runPosted() {
    while (!posted.empty()) {
      // The task leaves the queue before it runs because it may post more; those are run in the
      // same call, until nothing is left.
      Task task = std::move(posted.front());
      posted.pop_front();
      task();
    }
  }
  // The pending path read answers: a folder, or no answer in time.
  void answerPathRead(bool answered) {
    ASSERT_TRUE(pathRead) << "no path is being read";
    WatchPathStatus folder;
    // The status must be present and carry the directory bit for the path to count as a folder;
    // its modification time is what the installed subtree is later dated by.
    folder.status.emplace();
    folder.status->st_mode = S_IFDIR | 0755;
    folder.status->st_dev = 1;
    folder.status->st_ino = 2;
    folder.status->st_mtim = {folderModifiedSeconds, 0};
    // The slot is emptied before the reply runs, since the reply may start the next read and store
    // a new handler there. Clearing it afterwards would lose that one.
    std::exchange(pathRead, nullptr)(answered ? ScanIOResult<WatchPathStatus>::withValue(folder)
                                              : ScanIOResult<WatchPathStatus>(ScanIOOutcome::timedOut));
  }
  void endScan(ScanCompletion completion) {
    ASSERT_TRUE(scanEnd) << "no scan runs";
    ScanEvent event = completion;
    // The completion is the last event, and the handler returns false to say that it wants no
    // more; an ordinary event, such as an unreadable entry, returns true.
    EXPECT_FALSE(scanEvent(event));
    // The end handler runs after the completion event was handled, and it too is taken out first
    // so that a following scan can register its own.
    std::exchange(scanEnd, nullptr)(std::nullopt);
  }

  ManualClock clock;
  bool unavailable = false;
  bool initialScanRunning = false;
  std::deque<Task> posted;
  std::vector<Clock::Duration> delays;
  int rootRescans = 0;
  std::vector<std::string> readPaths;
  VolumeTargetedRescans::PathStatusReply pathRead;
  std::vector<std::string> reconciledItems;
  FilesystemMetadataContext context{VolumeRootMetadataProbeResult::pathIdentity("/volume"), 1};
  VolumeIdentityLedger ledger;
  EmptyLedgerTree tree;
  std::vector<std::string> scannedRoots;
  VolumeFullRecovery::ScanEventHandler scanEvent;
  VolumeFullRecovery::ScanEndHandler scanEnd;
  std::vector<std::string> replacedSubtrees;
  std::vector<Timestamp> replacedSubtreeDates;
  static constexpr std::int64_t folderModifiedSeconds = 1'000'000'000;
  std::vector<std::string> publishedSubtrees;
  // Keeps the number of observations listed apart from the number counted, as the host receives
  // them as separate arguments.
  struct ReplacedUnreadable {
    std::string path;
    std::size_t listed = 0;
    std::int64_t counted = 0;
    friend bool operator==(const ReplacedUnreadable&, const ReplacedUnreadable&) = default;
  };
  std::vector<ReplacedUnreadable> replacedUnreadable;
  std::string stoppedWith;
};

class VolumeTargetedRescansTest : public ::testing::Test {
 protected:
  VolumeTargetedRescansTest() {
    // The members are already constructed when this body runs, so the recoveries were handed a
    // configuration that is filled in only here, before any request is made.
    configuration.rootPath = "/volume";
    configuration.tier = VolumeTier::liveLocal;
    configuration.clock = &host.clock;
    // Excludes by suffix, so "/volume/a/skipped" is refused while "/volume/a" is not.
    configuration.exclusions = ExclusionRules({[](std::string_view path) { return path.ends_with("/skipped"); }});
  }

  // Answers the request's outcome when it came at once.
  std::optional<RescanOutcome> ask(const std::string& path, bool immediate) {
    // The answer is shared with the callback because the reply may come long after this call has
    // returned; empty then means not answered yet.
    auto answer = std::make_shared<std::optional<RescanOutcome>>();
    rescans.rescanSubtree(path, immediate, [answer](RescanOutcome outcome) { *answer = outcome; });
    return *answer;
  }

  // The order matters: fullRecovery is built from the four members above it, and rescans from the
  // queue and fullRecovery as well. Destruction runs the other way, so the users go before what
  // they refer to.
  ScriptedRescanHost host;
  VolumeActorConfiguration configuration;
  VolumeFullRecoveryRequests requests;
  VolumeCoverageCollector coverage{ScanAccessScope::unknown, FilesystemMetadataCapturePolicy::bounded(100)};
  VolumeFullRecovery fullRecovery{configuration, requests, coverage, host};
  VolumeTargetedRescanQueue queue{"/volume"};
  VolumeTargetedRescans rescans{configuration, queue, requests, fullRecovery, host};
};

TEST_F(VolumeTargetedRescansTest, RequestsThatNeedNoReadAnswerAtOnce) {
  EXPECT_EQ(ask("/elsewhere", true), RescanOutcome::rejectedOutsideRoot);
  EXPECT_EQ(ask("/volume/a/skipped", true), RescanOutcome::rejectedExcluded);
  host.unavailable = true;
  EXPECT_EQ(ask("/volume/a", true), RescanOutcome::rejectedUnavailable);
  host.unavailable = false;

  // While the initial scan runs, the first request for a folder is queued, and one below it finds
  // itself covered by the waiting folder.
  host.initialScanRunning = true;
  EXPECT_EQ(ask("/volume/a", true), RescanOutcome::queuedUntilScanCompletes);
  EXPECT_EQ(queue.pending(), std::vector<std::string>{"/volume/a"});
  EXPECT_EQ(ask("/volume/a/b", true), RescanOutcome::coveredByInFlightRescan) << "below a waiting folder";
  EXPECT_EQ(ask("/volume", true), RescanOutcome::coveredByInFlightRescan) << "the scan of the root runs";
  host.initialScanRunning = false;

  // With no scan running the root is passed to the host, whose rescanRoot starts nothing. The
  // count of 1 below also shows that the earlier request for the root, made during the scan, never
  // got that far.
  EXPECT_EQ(ask("/volume", true), RescanOutcome::rejectedUnavailable) << "the root's rescan did not start";
  EXPECT_EQ(host.rootRescans, 1);
  // A full recovery will read the whole volume, so a pending request for one covers each folder
  // even before it begins.
  requests.request(WatchRecoveryTrigger::userDropped);
  EXPECT_EQ(ask("/volume/c", true), RescanOutcome::coveredByInFlightRescan) << "a full recovery is asked for";
  EXPECT_TRUE(host.readPaths.empty());
}

TEST_F(VolumeTargetedRescansTest, WaitingFoldersAreTakenAfterTheDebounceAndInstalledWhenTheirScanCompletes) {
  queue.add({"/volume/a"});
  // Starting the loop only posts work: the first runPosted reaches the debounce, and the second,
  // after the clock has moved 2 s, takes the folders and reads the first.
  rescans.ensureTargetedRescanLoop();
  host.runPosted();
  EXPECT_EQ(host.delays, std::vector<Clock::Duration>{std::chrono::seconds(2)}) << "bursts are gathered first";
  EXPECT_TRUE(host.readPaths.empty());
  host.clock.advance(std::chrono::seconds(2));
  host.runPosted();
  EXPECT_EQ(host.readPaths, std::vector<std::string>{"/volume/a"});
  EXPECT_EQ(queue.inFlight(), std::vector<std::string>{"/volume/a"});

  host.answerPathRead(true);
  EXPECT_EQ(host.scannedRoots, std::vector<std::string>{"/volume/a"});
  // Sent before the completion, so the scan succeeds with one unreadable entry below the folder;
  // that entry must reach the coverage as 1 listed and 1 counted.
  ScanEvent unreadable = ScanUnreadableUpdate{ScanUnreadableObservation::classify("/volume/a/locked", EACCES),
                                              std::nullopt, 1, 0, 1};
  EXPECT_TRUE(host.scanEvent(unreadable));
  host.endScan(ScanCompletion::completed());
  EXPECT_EQ(host.replacedSubtrees, std::vector<std::string>{"/volume/a"});
  // What it could not read takes the place of what the coverage listed below the folder.
  EXPECT_EQ(host.replacedUnreadable, (std::vector<ScriptedRescanHost::ReplacedUnreadable>{{"/volume/a", 1, 1}}));
  // Dated by the folder as read, not by when it was re-scanned.
  EXPECT_EQ(host.replacedSubtreeDates,
            std::vector<Timestamp>{Timestamp(std::chrono::seconds(ScriptedRescanHost::folderModifiedSeconds))});
  EXPECT_EQ(host.publishedSubtrees, std::vector<std::string>{"/volume/a"});
  // The folder has to leave the running list once it is installed, or later requests for it would
  // still count as covered.
  EXPECT_TRUE(queue.inFlight().empty());
  // An entry that could not be read is no failure of the scan, so no full recovery is asked for.
  EXPECT_FALSE(requests.isRequested());
}

TEST_F(VolumeTargetedRescansTest, AFailedScanAsksForAFullRecoveryAndAnUnansweredReadPausesLiveUpdates) {
  // Not immediate, so the path is read before the request is answered, and the optional is still
  // empty here.
  EXPECT_EQ(ask("/volume/a", false), std::nullopt) << "answered once the folder was read";
  host.answerPathRead(true);
  host.runPosted();  // the loop starts without its debounce: the viewer asked
  // The second read belongs to the loop, which checks the folder's status itself before it scans;
  // the first only served the request.
  host.answerPathRead(true);
  host.endScan(ScanCompletion::failed("gone"));
  // A failed scan must leave the tree as it was: nothing is replaced, and the full recovery is
  // left to repair it. Live updates go on, as the empty stop reason shows.
  EXPECT_TRUE(host.replacedSubtrees.empty());
  EXPECT_EQ(requests.pendingTriggers(), std::vector<WatchRecoveryTrigger>{WatchRecoveryTrigger::targetedRecoveryFailed});
  EXPECT_EQ(host.stoppedWith, "");

  // Clears the trigger left by the failed scan, so the second half begins without a pending full
  // recovery.
  requests.withdraw();
  queue.add({"/volume/b", "/volume/c"});
  rescans.ensureTargetedRescanLoop();
  host.runPosted();
  // This loop waits out its debounce again, because the skip granted to the viewer's request was
  // used up by the first one.
  host.clock.advance(std::chrono::seconds(2));
  host.runPosted();
  // A timeout says nothing about the folder, so it is not treated like a failed scan: the watch is
  // stopped with a reason.
  host.answerPathRead(false);
  EXPECT_EQ(host.stoppedWith, std::string(VolumeTargetedRescans::subtreeCheckUnfinishedReason));
  EXPECT_TRUE(queue.pending().empty());
  EXPECT_EQ(host.readPaths.back(), "/volume/b") << "the rest of the pass was dropped";
  // The one scan is that of "/volume/a" from the first half; neither "/volume/b" nor "/volume/c"
  // got as far as being scanned.
  EXPECT_EQ(host.scannedRoots.size(), 1U);
}

}  // namespace
}  // namespace quorrel
