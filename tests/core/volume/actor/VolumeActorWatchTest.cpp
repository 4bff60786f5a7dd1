/*
 * Feeds scripted file events to a watched VolumeActor and checks the tree, totals, updates and
 * recovery requests that follow. A test usually changes the real disk first and then delivers the
 * matching events, because the actor reads the disk again for the paths they name. ScriptedWatch
 * ties together the folder, actor, event streams and manual clock. Folder rescans, liveness probes
 * and telemetry depend on that clock, so a test chooses when they move on. Hooks and gates hold a
 * scan or recovery while its intermediate state is examined. The later tests tell the actor of
 * changes directly, without a watch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/volume/actor/VolumeActor.h"
#include "core/volume/recovery/SampledRecoveryScanThrottle.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/fsevents/FileEventFlags.h"
#include "platform/fsevents/ScriptedFileEventStreams.h"
#include "platform/load/ThreadCPUTally.h"
#include "tests/core/volume/actor/ScriptedWatch.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::eventually;
using testing::scanEnded;
using testing::TemporaryDirectory;
using testing::ScriptedWatch;
using testing::event;

std::int64_t allocatedSizeOf(const std::string& path) {
  struct stat status {};
  // A function that returns a value cannot use ASSERT. If lstat fails, the test is marked as
  // failed and the zeroed structure yields a size of 0.
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  // st_blocks counts units of 512 bytes whatever the file system's own block size is. This gives
  // space taken on disk, not the file's length, which is what node sizes in the index hold.
  return static_cast<std::int64_t>(status.st_blocks) * 512;
}


TEST(VolumeActorWatchTest, AppliesCreationsModificationsAndRemovalsAndPublishesThem) {
  ScriptedWatch watch;
  watch.root.writeFile("grows", "x");
  watch.root.writeFile("goes", std::string(9000, 'g'));
  watch.start();
  const std::uint64_t versionBefore = watch.actor->publishedVersion();

  watch.root.writeFile("grows", std::string(40000, 'x'));
  watch.root.writeFile("new", std::string(5000, 'n'));
  ASSERT_EQ(unlink((watch.root / "goes").c_str()), 0);
  // The batch mixes a growth, a creation and a removal with the removal of a path the index never
  // held. That last one must neither show up as a change nor lead to a recovery.
  watch.deliver({event(watch.root / "grows", FileEventFlags::itemModified),
                 event(watch.root / "new", FileEventFlags::itemCreated),
                 event(watch.root / "goes", FileEventFlags::itemRemoved),
                 event(watch.root / "never-indexed", FileEventFlags::itemRemoved)});

  EXPECT_GT(watch.actor->publishedVersion(), versionBefore);
  EXPECT_EQ(watch.published("grows")->size(), allocatedSizeOf(watch.root / "grows"));
  EXPECT_EQ(watch.published("new")->size(), allocatedSizeOf(watch.root / "new"));
  EXPECT_FALSE(watch.published("goes"));
  EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
  const auto update = watch.lastUpdate(IndexUpdate::Kind::fsEventDelta);
  ASSERT_TRUE(update);
  // The paths come out sorted and not in the order of the events: "goes", "grows", "new". The
  // unindexed path is absent, which leaves three changes for four events.
  EXPECT_EQ(update->changedPaths,
            (std::vector<std::string>{watch.root / "goes", watch.root / "grows", watch.root / "new"}));
  EXPECT_EQ(update->changes.size(), 3u);
  const auto requests = watch.actor->watchRecoveryRequests().get();
  EXPECT_FALSE(requests.pendingFullRescan) << "an unindexed removal asks for nothing";
}

TEST(VolumeActorWatchTest, ANewFolderIsInsertedEmptyAndQueuedForARescanAndAMovedFolderKeepsItsContents) {
  ScriptedWatch watch;
  testing::makeDirectory(watch.root / "kept");
  testing::makeDirectory(watch.root / "kept/inner");
  watch.root.writeFile("kept/inner/file", std::string(12000, 'k'));
  watch.start();
  const std::int64_t totalBefore = watch.actor->publishedRoot().size();

  testing::makeDirectory(watch.root / "fresh");
  watch.root.writeFile("fresh/early", "e");
  // A created folder is queued for a rescan, while a mere metadata change on the known folder
  // "kept" queues nothing.
  watch.deliver({event(watch.root / "fresh", FileEventFlags::itemCreated | FileEventFlags::itemIsDir),
                 event(watch.root / "kept", FileEventFlags::itemInodeMetaMod | FileEventFlags::itemIsDir)});
  ASSERT_TRUE(watch.published("fresh"));
  EXPECT_EQ(watch.published("fresh")->children().size(), 0u) << "its contents come from a rescan";
  // The request stays pending because the manual clock stands still, so the wait that gathers
  // folder rescans does not run out during this test.
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees,
            std::vector<std::string>{watch.root / "fresh"});

  ASSERT_EQ(rename((watch.root / "kept").c_str(), (watch.root / "fresh/moved").c_str()), 0);
  watch.deliver({event(watch.root / "kept", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir),
                 event(watch.root / "fresh/moved", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir)});
  EXPECT_FALSE(watch.published("kept"));
  ASSERT_TRUE(watch.published("fresh/moved/inner/file"));
  // The total is unchanged because the moved contents were carried along with their sizes.
  // "fresh/early" is on disk but not yet counted, since the rescan of "fresh" has not run.
  EXPECT_EQ(watch.actor->publishedRoot().size(), totalBefore);
  // "fresh/moved" gets no entry of its own: the rescan already pending for "fresh" covers
  // everything below it.
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees,
            std::vector<std::string>{watch.root / "fresh"});

  // The folders below the moved one are known under their new paths: moving one of them again
  // is a move too, not a rescan.
  ASSERT_EQ(rename((watch.root / "fresh/moved/inner").c_str(), (watch.root / "inner2").c_str()), 0);
  // The new path is listed before the old one, the reverse of the first move, so the move has to
  // be recognised in either order.
  watch.deliver({event(watch.root / "inner2", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir),
                 event(watch.root / "fresh/moved/inner", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir)});
  EXPECT_TRUE(watch.published("inner2/file"));
  EXPECT_FALSE(watch.published("fresh/moved/inner"));
  const auto requests = watch.actor->watchRecoveryRequests().get();
  EXPECT_FALSE(requests.pendingFullRescan);
  // "inner2" now lies outside "fresh", so the pending rescan of "fresh" no longer reaches it and
  // it needs its own.
  EXPECT_EQ(requests.pendingTargetedSubtrees, (std::vector<std::string>{watch.root / "fresh", watch.root / "inner2"}))
      << "a moved folder is rescanned under its new path";
}

TEST(VolumeActorWatchTest, ReplacementsByAFifoAreIgnoredAndByAFolderRetireTheFile) {
  ScriptedWatch watch;
  watch.root.writeFile("becomes-fifo", std::string(5000, 'f'));
  watch.root.writeFile("becomes-folder", std::string(5000, 'd'));
  watch.start();

  ASSERT_EQ(unlink((watch.root / "becomes-fifo").c_str()), 0);
  ASSERT_EQ(mkfifo((watch.root / "becomes-fifo").c_str(), 0600), 0);
  ASSERT_EQ(unlink((watch.root / "becomes-folder").c_str()), 0);
  testing::makeDirectory(watch.root / "becomes-folder");
  // Both paths now hold something other than the indexed file. A fifo is neither a file nor a
  // folder to the index, so its event changes nothing, while a folder takes the file's place and
  // is queued for a rescan of its contents.
  watch.deliver({event(watch.root / "becomes-fifo", FileEventFlags::itemCreated),
                 event(watch.root / "becomes-folder", FileEventFlags::itemCreated | FileEventFlags::itemIsDir)});

  ASSERT_TRUE(watch.published("becomes-fifo"));
  EXPECT_EQ(watch.published("becomes-fifo")->kind(), NodeKind::file) << "the old item stays";
  ASSERT_TRUE(watch.published("becomes-folder"));
  EXPECT_EQ(watch.published("becomes-folder")->kind(), NodeKind::directory);
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees,
            std::vector<std::string>{watch.root / "becomes-folder"});
  EXPECT_FALSE(watch.actor->watchRecoveryRequests().get().pendingFullRescan);
}

TEST(VolumeActorWatchTest, HardLinksCountOnceWhateverHappensToTheirNames) {
  ScriptedWatch watch;
  const std::string owner = watch.root.writeFile("a", std::string(30000, 'a'));
  ASSERT_EQ(link(owner.c_str(), (watch.root / "b").c_str()), 0);
  watch.start();
  const std::int64_t total = watch.actor->publishedRoot().size();
  // Two names, one inode: the root's total is the blocks of a single file.
  EXPECT_EQ(total, allocatedSizeOf(owner));

  ASSERT_EQ(link(owner.c_str(), (watch.root / "c").c_str()), 0);
  watch.deliver({event(watch.root / "c", FileEventFlags::itemCreated)});
  // A further name enters the tree with size 0, because another name already carries the blocks.
  // The root's total can then stay a plain sum of its children.
  EXPECT_EQ(watch.published("c")->size(), 0);
  EXPECT_EQ(watch.actor->publishedRoot().size(), total);

  // Whichever name owned the size goes, another takes it over.
  for (const std::string name : {"a", "b"}) {
    // Removing "a" leaves "b" and "c", and removing "b" leaves "c" alone. The total must hold
    // after both steps, so the size has to pass to a remaining name in the same batch that removes
    // its carrier.
    ASSERT_EQ(unlink((watch.root / name).c_str()), 0);
    watch.deliver({event(watch.root / name, FileEventFlags::itemRemoved)});
    EXPECT_EQ(watch.actor->publishedRoot().size(), total) << name;
  }
  EXPECT_EQ(watch.published("c")->size(), total);
  EXPECT_FALSE(watch.actor->watchRecoveryRequests().get().pendingFullRescan);
}

TEST(VolumeActorWatchTest, ChangesDuringTheInitialScanReachTheTreeBeingBuilt) {
  auto scanMayGoOn = std::make_shared<testing::Gate>();
  auto scanHeld = std::make_shared<testing::Gate>();
  VolumeActorTestHooks hooks;
  hooks.scanEvent = [scanMayGoOn, scanHeld](const ScanEvent&) {
    // The first scan event reports that the scan is held and then blocks. Once the test opens the
    // second gate, later events pass straight through, because a gate stays open.
    scanHeld->open();
    scanMayGoOn->wait();
  };
  ScriptedWatch watch(VolumeTier::liveLocal, hooks);
  for (int index = 0; index < 20; ++index) {
    watch.root.writeFile("early" + std::to_string(index), std::string(3000, 'e'));
  }
  // The actor is made and started by hand, after the files are written, so that the test can go on
  // while the scan is still held.
  watch.actor = VolumeActor::make(watch.configuration(), watch.hooks());
  watch.actor->start().get();
  scanHeld->wait();
  ASSERT_TRUE(watch.streams->isLive()) << "the watch starts before the scanner";

  watch.root.writeFile("late", std::string(7000, 'l'));
  ASSERT_TRUE(watch.streams->deliver({event(watch.root / "late", FileEventFlags::itemCreated)}));
  // The scan is let go only after the batch has been handled. Otherwise the change might reach the
  // actor after the scan, and the test would no longer cover a tree under construction.
  ASSERT_TRUE(eventually([&] { return watch.batchesHandled() == 1; }));
  scanMayGoOn->open();
  ASSERT_TRUE(eventually([&] { return scanEnded(*watch.actor); }));

  ASSERT_TRUE(watch.published("late"));
  EXPECT_EQ(watch.published("late")->size(), allocatedSizeOf(watch.root / "late"));
  // The walk may also meet "late" by itself; the comparison with the disk shows that it is counted
  // once even then.
  EXPECT_EQ(watch.actor->publishedRoot().size(), testing::bruteForceWalk(watch.root.path()).allocatedBytes);
  EXPECT_FALSE(watch.actor->watchRecoveryRequests().get().pendingFullRescan);
}

TEST(VolumeActorWatchTest, AChangeDuringTheInitialScanRenewsMetadataTheScanAlreadyCaptured) {
  // The scan is held once its records are in the tree being built, whose metadata budget (the
  // root and one file) is then spent.
  auto scanMayGoOn = std::make_shared<testing::Gate>();
  auto scanHeld = std::make_shared<testing::Gate>();
  VolumeActorTestHooks hooks;
  hooks.scanEvent = [scanMayGoOn, scanHeld](const ScanEvent& event) {
    // Other kinds of scan event pass. Holding at a batch of records makes sure that the file's
    // first metadata has been captured before it changes.
    if (std::holds_alternative<std::vector<ScanRecord>>(event)) {
      scanHeld->open();
      scanMayGoOn->wait();
    }
  };
  ScriptedWatch watch(VolumeTier::liveLocal, hooks, [](VolumeActorConfiguration& configuration) {
    // Two entries are just enough for the root and "file", so a change to "file" has to reuse its
    // place and not claim a third.
    configuration.filesystemMetadataCapturePolicy = FilesystemMetadataCapturePolicy::bounded(2);
  });
  watch.root.writeFile("file", "short");
  watch.actor = VolumeActor::make(watch.configuration(), watch.hooks());
  watch.actor->start().get();
  scanHeld->wait();

  watch.root.writeFile("file", std::string(5000, 'x'));
  ASSERT_TRUE(watch.streams->deliver({event(watch.root / "file", FileEventFlags::itemModified)}));
  ASSERT_TRUE(eventually([&] { return watch.batchesHandled() == 1; }));
  scanMayGoOn->open();
  ASSERT_TRUE(eventually([&] { return scanEnded(*watch.actor); }));

  const SharedItemMetadata metadata = watch.actor->indexNode(watch.root / "file").get();
  ASSERT_TRUE(metadata);
  // The length is that of the rewritten file, not the 5 bytes of "short", so the event replaced
  // what the scan had captured.
  EXPECT_EQ(metadata->logicalSize, 5000);
  const VolumeActorScanStatus status = watch.actor->scanStatus().get();
  ASSERT_TRUE(status.coverage);
  // Renewing a path that already has metadata is not counted as an observation beyond the budget.
  EXPECT_EQ(status.coverage->metadataCoverage().budgetExceededObservationCount, 0);
}

TEST(VolumeActorWatchTest, AFileMovedToAPathListedFirstKeepsItsIdentity) {
  ScriptedWatch watch;
  watch.root.writeFile("A", std::string(20000, 'm'));
  watch.start();
  const std::int64_t total = watch.actor->publishedRoot().size();

  ASSERT_EQ(rename((watch.root / "A").c_str(), (watch.root / "B").c_str()), 0);
  // "B" is handled while the tree still has the same inode under "A". The actor must see one moved
  // file and not a second name, which would have been given size 0.
  watch.deliver({event(watch.root / "B", FileEventFlags::itemRenamed),
                 event(watch.root / "A", FileEventFlags::itemRenamed)});
  EXPECT_FALSE(watch.published("A"));
  ASSERT_TRUE(watch.published("B"));
  EXPECT_EQ(watch.published("B")->size(), total);
  EXPECT_EQ(watch.actor->publishedRoot().size(), total);
  EXPECT_FALSE(watch.actor->watchRecoveryRequests().get().pendingFullRescan);
  // One owner remains for the one inode; leaving the entry for the old path behind would make it
  // two.
  EXPECT_EQ(watch.actor->identityBookkeeping().get().ownerCount, 1u);
}

TEST(VolumeActorWatchTest, LossFlagsAskForFullRecoveryAndMustScanAsksForTargetedRescans) {
  ScriptedWatch watch;
  watch.start();
  // Both flags arrive in one event for the root. They are joined into a single recovery, yet both
  // are kept as its triggers, so the reason for it is not lost.
  watch.deliver({event(watch.root.path(), FileEventFlags::kernelDropped | FileEventFlags::userDropped)});
  watch.actor->waitForFullRescan().get();
  EXPECT_EQ(watch.actor->currentFullRescanScheduledCount().get(), 1) << "one recovery for both flags";
  EXPECT_EQ(watch.actor->scanStatus().get().lastRecoveryTriggers,
            (std::vector<WatchRecoveryTrigger>{WatchRecoveryTrigger::kernelDropped, WatchRecoveryTrigger::userDropped}));
  // The full recovery reads the whole tree, so losing events queues no folder rescans beside it.
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees, std::vector<std::string>{});
  const auto telemetry = watch.actor->watchPerformanceSnapshot().get();
  ASSERT_TRUE(telemetry);
  EXPECT_EQ(telemetry->eventsReceived, 1);

  // A rescan of a file's contents is a rescan of its folder; an excluded path asks for nothing.
  testing::makeDirectory(watch.root / "folder");
  watch.root.writeFile("folder/made", "m");
  watch.deliver({event(watch.root / "folder/made", FileEventFlags::itemCreated | FileEventFlags::mustScanSubDirs)});
  EXPECT_EQ(watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees,
            std::vector<std::string>{watch.root / "folder"});
}

TEST(VolumeActorWatchTest, TheRootMovingAwayShutsTheVolumeDownWithAReasonAndAsksForNothing) {
  ScriptedWatch watch;
  watch.start();
  // The same event also reports dropped events, which alone would ask for a full recovery. The
  // root's move takes precedence, since there is no longer a tree at that path to recover.
  ASSERT_TRUE(watch.streams->deliver(
      {event(watch.root.path(), FileEventFlags::rootChanged | FileEventFlags::kernelDropped)}));
  std::optional<IndexUpdate> last;
  // The loop ends when the stream has no more updates to give, so it shows two things: shutting
  // down closes the stream, and the shutdown notice is the last update in it.
  while (auto update = watch.updates->next()) {
    last = update;
  }
  ASSERT_TRUE(last);
  EXPECT_EQ(last->kind, IndexUpdate::Kind::volumeShutdown);
  EXPECT_EQ(watch.actor->statusPresentationSnapshot().get().unavailableReason,
            std::string(VolumeActor::rootMovedReason));
  EXPECT_TRUE(watch.actor->watchRecoveryRequests().get().pendingTriggers.empty());
  EXPECT_TRUE(eventually([&] { return !watch.streams->isLive(); }));
}

TEST(VolumeActorWatchTest, AStreamThatCannotStartLeavesASnapshotWithTheReasonAndTheScanGoesOn) {
  ScriptedWatch watch;
  watch.root.writeFile("file", "x");
  // Set before start(), so that it meets the volume's first attempt to watch. The message given
  // here has to reach the scan status unchanged.
  watch.streams->failNextStart({FileEventStreamError::Code::watchLimitReached, "The limit was reached."});
  watch.start();
  const VolumeActorScanStatus status = watch.actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::complete);
  EXPECT_EQ(status.tier, VolumeTier::snapshot);
  EXPECT_EQ(status.degradationReason, "The limit was reached.");
  EXPECT_TRUE(watch.published("file"));
  // Telemetry belongs to a running watch. With none started there is no value at all, not one
  // filled with zeros.
  EXPECT_FALSE(watch.actor->watchPerformanceSnapshot().get());
}

TEST(VolumeActorWatchTest, TurningTheWatchOffAndOnAgain) {
  ScriptedWatch watch;
  watch.start();
  // The result tells whether the call changed anything: false while already watching, true for a
  // real change, and false again for a second attempt to turn the watch off.
  EXPECT_FALSE(watch.actor->enableWatch().get()) << "already watching";
  EXPECT_TRUE(watch.actor->disableWatch().get());
  EXPECT_FALSE(watch.streams->isLive());
  VolumeActorScanStatus status = watch.actor->scanStatus().get();
  EXPECT_EQ(status.tier, VolumeTier::snapshot);
  EXPECT_EQ(status.degradationReason, std::string(VolumeActor::watchTurnedOffReason));
  EXPECT_FALSE(status.liveUpdatesPaused) << "turned off, the tree is a snapshot like any other";
  const auto degraded = watch.lastUpdate(IndexUpdate::Kind::streamDegraded);
  ASSERT_TRUE(degraded);
  EXPECT_EQ(degraded->reason, std::string(VolumeActor::watchTurnedOffReason));
  EXPECT_FALSE(watch.actor->disableWatch().get()) << "nothing to turn off";

  EXPECT_TRUE(watch.actor->enableWatch().get());
  EXPECT_TRUE(eventually([&] { return watch.streams->isLive(); }));
  status = watch.actor->scanStatus().get();
  EXPECT_EQ(status.tier, VolumeTier::liveLocal);
  EXPECT_EQ(status.degradationReason, std::nullopt);
  // Changes made while the watch was off produced no events, so turning it on asks for a full
  // recovery with a trigger of its own to bring the tree up to date.
  watch.actor->waitForFullRescan().get();
  EXPECT_EQ(watch.actor->scanStatus().get().lastRecoveryTriggers,
            std::vector<WatchRecoveryTrigger>{WatchRecoveryTrigger::watchEnabledReconciliation});
}

TEST(VolumeActorWatchTest, TelemetryCoversTheLastMinuteOfTheWatch) {
  ScriptedWatch snapshotOnly(VolumeTier::snapshot);
  snapshotOnly.start();
  EXPECT_FALSE(snapshotOnly.actor->watchPerformanceSnapshot().get()) << "never watched";

  ScriptedWatch watch;
  watch.start();
  auto telemetry = watch.actor->watchPerformanceSnapshot().get();
  ASSERT_TRUE(telemetry);
  // No time has passed and no batch has come, yet the first value is 1 and not 0; all the others
  // are 0.
  EXPECT_EQ(*telemetry, (WatchPerformanceSnapshot{1, 0, 0, 0, 0, 0}));

  // The path was never indexed and the tree does not change, but the batch and its event are still
  // counted as received.
  watch.deliver({event(watch.root / "gone", FileEventFlags::itemRemoved)});
  watch.clock.advance(std::chrono::seconds(10));
  telemetry = watch.actor->watchPerformanceSnapshot().get();
  EXPECT_EQ(telemetry->windowSeconds, 10);
  EXPECT_EQ(telemetry->batchesReceived, 1);
  EXPECT_EQ(telemetry->eventsReceived, 1);

  // With the earlier 10 seconds, 120 have now passed. The window stops growing at 60, and the
  // batch that arrived at second 0 has fallen out of it.
  watch.clock.advance(std::chrono::seconds(110));
  telemetry = watch.actor->watchPerformanceSnapshot().get();
  EXPECT_EQ(telemetry->windowSeconds, 60);
  EXPECT_EQ(telemetry->batchesReceived, 0) << "older than a minute";
}

void writeSingleLinkFiles(const TemporaryDirectory& root) {
  // These files have one name each, so their owners have no aliases. They are the ones a
  // compaction can shrink, and the tests count on there being ten.
  for (int index = 0; index < 10; ++index) {
    root.writeFile("single" + std::to_string(index), "s");
  }
}

// Eleven identities: ten files with one name each and one file with two names.
void writeCompactionTree(const TemporaryDirectory& root) {
  writeSingleLinkFiles(root);
  const std::string linked = root.writeFile("linked", "l");
  // The second name makes one alias beside the ten plain owners, and it is this file that
  // compaction must leave alone.
  ASSERT_EQ(link(linked.c_str(), (root / "linked-too").c_str()), 0);
}

TEST(VolumeActorWatchTest, StoppingTheWatchCompactsOwnersWithoutAliasesInBatches) {
  std::atomic<int> batches = 0;
  VolumeActorTestHooks hooks;
  hooks.ownerCompactionBatchSize = 4;
  hooks.ownerCompactionBatchDone = [&] { batches += 1; };
  ScriptedWatch watch(VolumeTier::liveLocal, hooks);
  writeCompactionTree(watch.root);
  watch.start();
  const auto before = watch.actor->identityBookkeeping().get();
  EXPECT_EQ(before.ownerCount, 11u);
  // While the watch runs nothing is compacted, since later events may need the names the owners
  // hold.
  EXPECT_EQ(before.compactedOwnerCount, 0);
  EXPECT_EQ(before.aliasCount, 1);

  ASSERT_TRUE(watch.actor->disableWatch().get());
  ASSERT_TRUE(eventually([&] { return !watch.actor->identityBookkeeping().get().compactionRunning; }));
  const auto after = watch.actor->identityBookkeeping().get();
  // Four owners at a time need three batches, whether the ten that can shrink are counted or all
  // eleven: 4 + 4 + 2 or 4 + 4 + 3.
  EXPECT_EQ(batches.load(), 3);
  EXPECT_EQ(after.ownerCount, 11u);
  EXPECT_EQ(after.compactedOwnerCount, 10);
  // A compacted owner gives up one path reference and stays in the books, so the references fall
  // by ten while the owner count remains 11.
  EXPECT_EQ(after.fullPathReferenceCount + after.localLeafReferenceCount,
            before.fullPathReferenceCount + before.localLeafReferenceCount - 10);
  EXPECT_EQ(after.aliasCount, 1) << "the linked file keeps its paths";
}

TEST(VolumeActorWatchTest, TurningTheWatchOnStopsACompactionAtItsNextBatch) {
  std::weak_ptr<VolumeActor> observed;
  std::atomic<int> batches = 0;
  auto enabled = std::make_shared<std::promise<bool>>();
  VolumeActorTestHooks hooks;
  hooks.ownerCompactionBatchSize = 4;
  // Asked from the queue after the first batch, the watch's return is queued ahead of the second.
  hooks.ownerCompactionBatchDone = [&] {
    // Only the first batch asks for the watch; a later one would fulfil the promise a second time,
    // which throws.
    if (batches.fetch_add(1) == 0) {
      if (auto actor = observed.lock()) {
        // The form with a callback is used because the hook runs on the actor's queue: waiting
        // there for a future that the same queue must fulfil would never end.
        actor->enableWatch(ComputeExecutor::shared(), [enabled](bool result) { enabled->set_value(result); });
      }
    }
  };
  // The full recovery that turning the watch on asks for would replace the owners counted below.
  testing::FullRecoveryHold recoveryHold(hooks);
  ScriptedWatch watch(VolumeTier::liveLocal, hooks);
  // The hold put its hook in place before the watch took the hooks, but the folder's path is known
  // only now that the watch exists. It has to be set before any recovery starts, or the scan would
  // pass unheld.
  recoveryHold.holdScansOf(watch.root.path());
  writeSingleLinkFiles(watch.root);
  watch.start();
  // Set before disableWatch(), which is what starts the compaction. An empty pointer at the first
  // batch would leave the watch off and the promise unfulfilled.
  observed = watch.actor;
  ASSERT_TRUE(watch.actor->disableWatch().get());
  std::future<bool> enabling = enabled->get_future();
  ASSERT_EQ(enabling.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the watch was never turned on";
  EXPECT_TRUE(enabling.get());
  // From here on the recovery is known to be waiting before its walk, so the owners counted next
  // are still those the compaction worked on.
  ASSERT_TRUE(recoveryHold.entered());
  const auto after = watch.actor->identityBookkeeping().get();
  EXPECT_EQ(batches.load(), 1);
  // One batch of four out of ten owners: the work already done stays, and the other six keep their
  // names.
  EXPECT_EQ(after.compactedOwnerCount, 4);
  EXPECT_FALSE(after.compactionRunning);
  EXPECT_EQ(watch.actor->scanStatus().get().tier, VolumeTier::liveLocal);
  // Must come before the wait for the recovery, which would otherwise last until the hold gives up
  // after ten seconds.
  recoveryHold.release();
  watch.actor->waitForFullRescan().get();
}

// A watched scan, and a full recovery of one, build the tree with nameless owners and name them
// once the tree is in: background work of the volume's own, which the recovery throttle does not
// yield to.
TEST(VolumeActorWatchTest, AWatchedScanOrRecoveryNamesItsFilesAfterwardsSoALinkMadeLaterCountsOnceWithoutARecovery) {
  for (const bool recovers : {false, true}) {
    SCOPED_TRACE(recovers ? "after a full recovery" : "after the scan");
    std::atomic<int> batches = 0;
    // Starts as true and is combined with the finding of every batch, so a single batch counted
    // under other work leaves it false for good.
    std::atomic<bool> countedAsOwnWork = true;
    VolumeActorTestHooks hooks;
    hooks.ownerNamingBatchItems = 4;
    hooks.ownerNamingBatchDone = [&] {
      batches += 1;
      countedAsOwnWork =
          countedAsOwnWork && ThreadCPUTally::counting() == SampledRecoveryScanThrottle::shared()->pacedWork;
    };
    ScriptedWatch watch(VolumeTier::liveLocal, hooks);
    writeSingleLinkFiles(watch.root);
    testing::makeDirectory(watch.root / "folder");
    const std::string inner = watch.root.writeFile("folder/inner", std::string(30000, 'i'));
    watch.start();
    ASSERT_TRUE(eventually([&] { return !watch.actor->identityBookkeeping().get().namingRunning; }));
    if (recovers) {
      // The naming after the initial scan has finished by now, so the count starts again and
      // covers only the naming that follows the recovery.
      batches = 0;
      watch.actor->simulateWatchEventLoss().get();
      watch.actor->waitForFullRescan().get();
      ASSERT_TRUE(eventually([&] { return !watch.actor->identityBookkeeping().get().namingRunning; }));
    }
    const auto named = watch.actor->identityBookkeeping().get();
    // The items are the ten single files, "folder" and "folder/inner", so 12 / 4 = 3 batches. Only
    // files have owners, which is why the owner count below is 11 and not 12.
    EXPECT_EQ(batches.load(), 3) << "twelve items, four at a time";
    EXPECT_TRUE(countedAsOwnWork.load());
    EXPECT_EQ(named.ownerCount, 11u);
    EXPECT_EQ(named.compactedOwnerCount, 0);
    // Every one of the eleven owners has its name back, with nothing left compacted.
    EXPECT_EQ(named.localLeafReferenceCount, 11);

    const std::int64_t total = watch.actor->publishedRoot().size();
    ASSERT_EQ(link(inner.c_str(), (watch.root / "inner-again").c_str()), 0);
    // The event names only the new link. To see it as a second name of "folder/inner" the actor
    // must already know the first; without that, the blocks could be counted twice or a recovery
    // be needed.
    watch.deliver({event(watch.root / "inner-again", FileEventFlags::itemCreated)});
    EXPECT_FALSE(watch.actor->watchRecoveryRequests().get().pendingFullRescan) << "the file's first name was known";
    ASSERT_TRUE(watch.published("inner-again"));
    EXPECT_EQ(watch.published("inner-again")->size(), 0);
    EXPECT_EQ(watch.actor->publishedRoot().size(), total);
  }
}

// A watch whose liveness probes say how provoking their events answered.
struct ProbedWatch {
  explicit ProbedWatch(VolumeTier tier = VolumeTier::liveLocal) : watch(tier, answeredHooks()) {
    // Set before the test calls start(), since the probe is asked for once the volume is being
    // watched. A test that wants no answer changes this before starting.
    watch.streams->answerLivenessProbes(true);
  }
  VolumeActorTestHooks answeredHooks() {
    VolumeActorTestHooks hooks;
    // The hook keeps a pointer to this object, so a ProbedWatch has to stay where it was built;
    // its atomic members already rule out copying and moving.
    hooks.livenessProbeAnswered = [this](bool armed) { (armed ? armedCount : skippedCount) += 1; };
    return hooks;
  }
  std::atomic<int> armedCount{0};
  std::atomic<int> skippedCount{0};
  // Declared last on purpose. Members are built in order and destroyed in reverse, so both
  // counters exist before the hooks can use them and are still there while the watch is torn down.
  ScriptedWatch watch;
};

// Whatever the probe does, the tree holds what it held: the probe reads the root, never writes.
void expectOnlyTheScannedItems(ScriptedWatch& watch) {
  std::vector<std::string> names;
  // The directory is read straight from disk, hidden entries included, so a marker file left
  // behind by a probe would show up beside "kept".
  for (const auto& entry : std::filesystem::directory_iterator(watch.root.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST(VolumeActorWatchTest, ALivenessProbeWithoutItsEventStopsTheWatch) {
  ProbedWatch probed;
  ScriptedWatch& watch = probed.watch;
  watch.root.writeFile("kept", "k");
  watch.start();
  // The clock may move only after the probe is armed; time that passed before would not count
  // towards its deadline.
  ASSERT_TRUE(eventually([&] { return probed.armedCount == 1; }));
  EXPECT_EQ(watch.streams->livenessProbeCount(), 1u);
  // No event was delivered for the probe, so after these five seconds the watch is held to be dead
  // and the volume falls back to a snapshot.
  watch.clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(eventually([&] { return watch.actor->scanStatus().get().tier == VolumeTier::snapshot; }));
  const VolumeActorScanStatus stopped = watch.actor->scanStatus().get();
  EXPECT_EQ(stopped.degradationReason, std::string(VolumeActor::livenessProbeDeadReason));
  // A watch turned off on request leaves this flag false. Here the watch died unnoticed, so
  // changes may have been missed and the flag stays set until the tree is read again.
  EXPECT_TRUE(stopped.liveUpdatesPaused) << "what changed since is missing from the tree";
  expectOnlyTheScannedItems(watch);

  watch.actor->rescan().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*watch.actor); }));
  EXPECT_FALSE(watch.actor->scanStatus().get().liveUpdatesPaused) << "a rescan reads the tree afresh";
}

TEST(VolumeActorWatchTest, ALivenessProbeEventKeepsTheWatchAndNeverReachesTheIndex) {
  ProbedWatch probed;
  ScriptedWatch& watch = probed.watch;
  watch.root.writeFile("kept", "k");
  watch.start();
  ASSERT_TRUE(eventually([&] { return probed.armedCount == 1; }));
  const std::uint64_t version = watch.actor->currentIndexVersion().get();
  watch.deliver({event(watch.root.path(), FileEventFlags::liveness | FileEventFlags::itemIsDir)});
  // Twice the time that stops an unanswered probe, so a deadline that was still armed would have
  // ended the watch.
  watch.clock.advance(std::chrono::seconds(10));
  EXPECT_EQ(watch.actor->scanStatus().get().tier, VolumeTier::liveLocal);
  EXPECT_EQ(watch.actor->currentIndexVersion().get(), version) << "the probe's event changed nothing";
  expectOnlyTheScannedItems(watch);
}

TEST(VolumeActorWatchTest, AnAbortFreezesAWatchedTreeAndDisarmsItsLivenessProbe) {
  ProbedWatch probed;
  ScriptedWatch& watch = probed.watch;
  watch.start();
  ASSERT_TRUE(eventually([&] { return probed.armedCount == 1; }));
  ASSERT_TRUE(watch.actor->abortScanWithReason("withdrawn").get());
  EXPECT_TRUE(eventually([&] { return !watch.streams->isLive(); })) << "the event source stopped";

  watch.root.writeFile("late", "x");
  // The stopped stream refuses the event, so the file written after the abort has no way into the
  // tree.
  EXPECT_FALSE(watch.streams->deliver({event(watch.root / "late", FileEventFlags::itemCreated)}));
  watch.clock.advance(std::chrono::seconds(10));
  const VolumeActorScanStatus status = watch.actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::aborted);
  // The ten seconds would have set off a probe that was still armed, and its reason would have
  // replaced the one given with the abort.
  EXPECT_EQ(status.degradationReason, "withdrawn") << "the probe never fired";
  EXPECT_FALSE(watch.published("late"));
}

TEST(VolumeActorWatchTest, NoLivenessProbeIsArmedWhereNoEventCanBeProvokedOrNothingWatches) {
  ProbedWatch unprovoked;
  // Overrides the answer set by the constructor, and has to do so before start(). The stream is
  // live, but its probe cannot provoke an event, so it is skipped and not armed with a deadline it
  // could never meet.
  unprovoked.watch.streams->answerLivenessProbes(false);
  unprovoked.watch.start();
  ASSERT_TRUE(eventually([&] { return unprovoked.skippedCount == 1; }));
  ProbedWatch snapshot(VolumeTier::snapshot);
  snapshot.watch.start();
  for (ProbedWatch* probed : {&unprovoked, &snapshot}) {
    probed->watch.clock.advance(std::chrono::seconds(10));
    // No reason for degradation after ten seconds means that the absence of an event was not taken
    // for a dead watch.
    EXPECT_EQ(probed->watch.actor->scanStatus().get().degradationReason, std::nullopt);
    EXPECT_EQ(probed->armedCount, 0);
  }
  EXPECT_EQ(snapshot.watch.streams->livenessProbeCount(), 0u) << "a snapshot has no stream to probe";
}

TEST(VolumeActorWatchTest, ReconcilingTheAppsOwnChangesShowsThemAtOnce) {
  // The snapshot tier has no watch, so the changes below can reach the tree only through the call
  // that names them.
  ScriptedWatch watch(VolumeTier::snapshot);
  watch.root.writeFile("deleted", std::string(8192, 'x'));
  watch.root.writeFile("kept", "k");
  watch.start();
  ASSERT_TRUE(watch.published("deleted"));
  const std::uint64_t version = watch.actor->currentIndexVersion().get();
  std::filesystem::remove(watch.root / "deleted");
  watch.root.writeFile("restored", "r");

  // Each path is read once however it is spelt; paths outside the root or never indexed change
  // nothing but still count.
  watch.actor->reconcileChanges({watch.root / "deleted", watch.root / "./deleted", watch.root / "restored",
                                 "/elsewhere/file", watch.root / "never-there"}).get();
  EXPECT_FALSE(watch.published("deleted"));
  EXPECT_TRUE(watch.published("restored"));
  EXPECT_TRUE(watch.published("kept"));
  // All the changes go out in one publication, so the version rises by exactly one however many
  // paths are given.
  EXPECT_EQ(watch.actor->currentIndexVersion().get(), version + 1);
  // Five paths were passed, but "./deleted" is another spelling of "deleted", which leaves four.
  EXPECT_EQ(watch.actor->currentInvalidationCounter().get(), 4);
  const auto update = watch.lastUpdate(IndexUpdate::Kind::fsEventDelta);
  ASSERT_TRUE(update);
  // The paths keep the order in which they were given, each at its first mention, unlike the
  // sorted paths of a watch batch.
  EXPECT_EQ(update->changedPaths, (std::vector<std::string>{watch.root / "deleted", watch.root / "restored",
                                                            "/elsewhere/file", watch.root / "never-there"}));
  EXPECT_EQ(update->indexVersion, version + 1);

  // An empty list adds nothing to the counter.
  watch.actor->reconcileChanges({}).get();
  EXPECT_EQ(watch.actor->currentInvalidationCounter().get(), 4);
}

TEST(VolumeActorWatchTest, AReconciledFolderComesBackWithWhatItHolds) {
  ScriptedWatch watch(VolumeTier::snapshot);
  watch.root.writeFile("kept", "k");
  watch.start();
  std::filesystem::create_directories(watch.root / "restored/deeper");
  watch.root.writeFile("restored/deeper/photo", std::string(8192, 'p'));

  // Only the top folder is named. Its entry is in the tree when the call is done, but what lies
  // two levels below has to come from the folder rescan that the call queues.
  watch.actor->reconcileChange(watch.root / "restored").get();
  EXPECT_TRUE(watch.published("restored"));
  // The clock moves only until the wait that gathers folder rescans has let the rescan go: moved
  // on while the rescan reads, it would run out the reads' deadlines on a busy machine.
  ASSERT_TRUE(eventually([&] {
    // An empty list means that the rescan has been taken up. It is checked before the clock is
    // moved, so time stands still from that moment on.
    if (watch.actor->watchRecoveryRequests().get().pendingTargetedSubtrees.empty()) {
      return true;
    }
    watch.clock.advance(std::chrono::seconds(2));
    return false;
  }));
  EXPECT_TRUE(eventually([&] { return watch.published("restored/deeper/photo").has_value(); }))
      << "the folder's own entry alone would leave it empty";
}

TEST(VolumeActorWatchTest, ASimulatedEventLossAsksForAFullRecoveryLikeARealOne) {
  ScriptedWatch watch;
  watch.start();
  auto counts = std::make_shared<std::vector<std::int64_t>>();
  // The sink is in place before the loss is simulated, so it hears of the first recovery. It
  // shares ownership of the list, which therefore lives as long as the sink does.
  watch.actor->setFullRescanScheduledSink([counts](std::int64_t count) { counts->push_back(count); }).get();
  watch.actor->simulateWatchEventLoss().get();
  watch.actor->waitForFullRescan().get();
  EXPECT_EQ(*counts, std::vector<std::int64_t>{1});
  // The simulated loss is recorded with the trigger of a kernel drop, and so takes the same way
  // through recovery.
  EXPECT_EQ(watch.actor->scanStatus().get().lastRecoveryTriggers,
            std::vector<WatchRecoveryTrigger>{WatchRecoveryTrigger::kernelDropped});
}

TEST(VolumeActorWatchTest, AReconciledPathWhoseReadIsRefusedChangesNothingButCounts) {
  // The rescan's root read holds the physical-access gate until the test opens `stuck`.
  auto stuck = std::make_shared<testing::Gate>();
  auto entered = std::make_shared<testing::Gate>();
  auto reads = std::make_shared<std::atomic<int>>(0);
  ScriptedWatch watch(VolumeTier::snapshot, {}, [stuck, entered, reads](VolumeActorConfiguration& configuration) {
    configuration.rootMetadataReader = [stuck, entered, reads](const std::string& path, const ScanIOControl& control) {
      // The first read serves the initial scan and has to succeed; the second, which belongs to
      // the rescan, gets 1 from fetch_add and is the one that hangs.
      if (reads->fetch_add(1) == 1) {
        entered->open();
        stuck->wait();
      }
      return VolumeRootMetadataProbeResult::read(path, control);
    };
  });
  watch.root.writeFile("deleted", "d");
  watch.start();
  std::filesystem::remove(watch.root / "deleted");
  watch.actor->rescan().get();
  // Makes sure that the rescan's read is already under way. Reconciling any earlier might find the
  // gate free and apply the removal.
  entered->wait();

  watch.actor->reconcileChange(watch.root / "deleted").get();
  EXPECT_TRUE(watch.published("deleted")) << "a refused read applies nothing";
  // The attempt is counted and an update names the path, although the tree still shows the deleted
  // file. Listeners therefore cannot take a named path as proof of a changed node.
  EXPECT_EQ(watch.actor->currentInvalidationCounter().get(), 1);
  const auto update = watch.lastUpdate(IndexUpdate::Kind::fsEventDelta);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->changedPaths, std::vector<std::string>{watch.root / "deleted"});

  stuck->open();
  // The rescan was still scanning while its root read hung, so this waits for the rescan itself,
  // which finds the file gone and corrects what the refused read left behind.
  ASSERT_TRUE(eventually([&] { return scanEnded(*watch.actor); }));
  EXPECT_FALSE(watch.published("deleted"));
}

}  // namespace
}  // namespace quorrel
