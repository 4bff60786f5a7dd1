/*
 * Scans real temporary folders with a VolumeActor and checks what it publishes when a scan
 * completes, is repeated, is refused, finds no root or runs out of time. A test lays out a tree,
 * makes the actor with its configuration and hooks, starts it and polls scanEnded, because the
 * future from start() or rescan() can be ready while the scan still runs. It then compares the
 * scan status, the published snapshot and sometimes the update stream with the disk. Hooks, gates
 * and atomics shared with the actor's threads hold or alter a chosen scan. Deadlines follow a
 * ManualClock, while the polling follows real time.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/volume/actor/VolumeActor.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::bruteForceWalk;
using testing::eventually;
using testing::scanEnded;
using testing::TemporaryDirectory;

// A tree of several scanner batches: 30 folders of 100 files of varying size, one file with
// three names and a symbolic link.
void writeTree(const TemporaryDirectory& root) {
  // File sizes run from 0 bytes (f0) to 99 * 97 = 9603 bytes (f99), so the tree holds an empty
  // file as well as files of several blocks.
  for (int folder = 0; folder < 30; ++folder) {
    const std::string name = "d" + std::to_string(folder);
    testing::makeDirectory(root / name);
    for (int file = 0; file < 100; ++file) {
      root.writeFile(name + "/f" + std::to_string(file), std::string(static_cast<std::size_t>(file * 97), 'x'));
    }
  }
  // Three directory entries share one inode, two of them inside scanned folders. All three count
  // as files, but their blocks may be added once only, or the total would differ from
  // bruteForceWalk.
  const std::string linked = root.writeFile("linked", std::string(20000, 'y'));
  ASSERT_EQ(link(linked.c_str(), (root / "d0/linked-again").c_str()), 0);
  ASSERT_EQ(link(linked.c_str(), (root / "d1/linked-third").c_str()), 0);
  ASSERT_EQ(symlink("d0", (root / "to-d0").c_str()), 0);
}

VolumeActorConfiguration configurationFor(const std::string& rootPath, Clock& clock) {
  VolumeActorConfiguration configuration;
  configuration.rootPath = rootPath;
  // Publishing at once lets a test see interim versions without moving the clock. The
  // configuration keeps a plain pointer to the clock, so the caller's clock has to outlive the
  // actor; the tests declare it first.
  configuration.publishPolicy = PublishPolicy::immediate();
  configuration.clock = &clock;
  return configuration;
}

TEST(VolumeActorScanTest, PublishesRisingVersionsWhileScanningAndEndsWithTheWholeTree) {
  TemporaryDirectory root;
  writeTree(root);
  ManualClock clock;
  std::mutex mutex;
  std::vector<std::uint64_t> versionsSeen;
  // The hooks are handed to make() before an actor exists, so the hook reaches it through this
  // pointer, filled in before start(). Being weak, it also keeps the hook from owning the actor
  // that holds it.
  std::weak_ptr<VolumeActor> observed;
  VolumeActorTestHooks hooks;
  hooks.scanEvent = [&](const ScanEvent&) {
    if (auto actor = observed.lock()) {
      std::lock_guard lock(mutex);
      versionsSeen.push_back(actor->publishedVersion());
    }
  };
  auto actor = VolumeActor::make(configurationFor(root.path(), clock), hooks);
  observed = actor;
  // Subscribed before the scan starts, so that the update marking its end can be read from this
  // stream further down.
  auto updates = actor->indexUpdates().get();
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));

  const VolumeActorScanStatus status = actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::complete);
  EXPECT_EQ(status.tier, VolumeTier::snapshot);
  ASSERT_TRUE(status.coverage);
  EXPECT_EQ(status.coverage->failureCode(), std::nullopt);
  {
    std::lock_guard lock(mutex);
    ASSERT_GE(versionsSeen.size(), 3u);
    // Sorted allows equal neighbours, since several scan events may see the same version. The
    // strict comparison of first and last then proves that at least one publication happened while
    // events were still arriving.
    EXPECT_TRUE(std::ranges::is_sorted(versionsSeen));
    EXPECT_LT(versionsSeen.front(), versionsSeen.back()) << "interim versions were published";
  }
  const PublishedIndexSnapshot published = actor->publishedIndexSnapshot();
  EXPECT_EQ(published.version, status.publishedVersion);
  EXPECT_EQ(published.scanGeneration, 1);
  // The expected totals come from an independent walk of the same disk: 3000 plain files, three
  // names of the linked file and one symbolic link make 3004 files, with the linked blocks added
  // once.
  const auto expected = bruteForceWalk(root.path());
  EXPECT_EQ(published.storage.size(), expected.allocatedBytes);
  EXPECT_EQ(published.storage.fileCount(), expected.files);
  // Thirty folders, "linked" and "to-d0" lie directly in the root; the other two names of the
  // linked file are inside d0 and d1.
  EXPECT_EQ(published.storage.children().size(), 32u);
  EXPECT_GT(actor->currentInitialScanSuccessfulSealCount().get(), 0);

  // Lookups: the root has its record; a path outside the root has none.
  EXPECT_NE(actor->indexNode(root.path()).get(), nullptr);
  EXPECT_EQ(actor->indexNode("/outside/of/it").get(), nullptr);
  // The answer has two layers. An outer value means that the requested version is the one
  // published, and null metadata inside it means that this version has no record for the path.
  // Asking for version + 1 below gives no outer value at all.
  const auto outside = actor->publishedNode("/outside/of/it", published.version).get();
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->metadata, nullptr);
  EXPECT_FALSE(actor->publishedNode(root.path(), published.version + 1).get());
  const auto evidence = actor->completenessBindingEvidence(published.version).get();
  ASSERT_TRUE(evidence);
  EXPECT_EQ(evidence->scanGeneration, 1u);
  EXPECT_FALSE(actor->completenessBindingEvidence(0).get());

  std::optional<IndexUpdate> last;
  // Updates about interim versions may come first, so the loop reads on to the first lifecycle
  // update, which has to be the one for a completed scan.
  while (auto update = updates.next()) {
    last = update;
    if (IndexUpdate::isLifecycle(update->kind)) {
      break;
    }
  }
  ASSERT_TRUE(last);
  EXPECT_EQ(last->kind, IndexUpdate::Kind::scanComplete);
  actor->shutdown().get();
}

// The scan reads no record for its root, yet the root is dated like every folder: by its own
// modification time, read again by every scan, never by when the scan ran.
TEST(VolumeActorScanTest, TheRootIsDatedByItsFolderInEveryScan) {
  TemporaryDirectory root;
  testing::makeDirectory(root / "inner");
  const auto date = [&](const std::string& path, std::int64_t seconds) {
    // The first entry is the access time and the second the modification time. Only the second
    // carries 250 ns, so a date taken from the wrong field, or cut to whole seconds, fails the
    // comparisons below.
    const timespec times[2] = {{seconds, 0}, {seconds, 250}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  date(root / "inner", 900'000'000);
  // Set last, because creating "inner" changed the root's own modification time.
  date(root.path(), 1'000'000'000);
  const auto secondsOf = [](Timestamp mtime) { return mtime.time_since_epoch().count(); };
  ManualClock clock;
  auto actor = VolumeActor::make(configurationFor(root.path(), clock), {});
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  const IndexNode first = actor->publishedIndexSnapshot().storage;
  // Timestamps count nanoseconds: 1'000'000'000 s times 1'000'000'000, plus 250, gives the value
  // expected here.
  EXPECT_EQ(secondsOf(first.mtime()), 1'000'000'000'000'000'250);
  const auto inner = first.children().find("inner");
  ASSERT_TRUE(inner);
  EXPECT_EQ(secondsOf(inner->mtime()), 900'000'000'000'000'250);

  root.writeFile("added");
  // Adding a file moved the root's modification time to the present, so it is set again before the
  // rescan. The new date differs from the first one, which shows that the second scan read it
  // afresh.
  date(root.path(), 1'100'000'000);
  actor->rescan().get();
  // The file count is part of the condition because the first scan's completed state would satisfy
  // scanEnded by itself. That scan found no files, so a count of 1 can come only from the rescan.
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor) && actor->publishedIndexSnapshot().storage.fileCount() == 1; }));
  EXPECT_EQ(secondsOf(actor->publishedIndexSnapshot().storage.mtime()), 1'100'000'000'000'000'250);
  actor->shutdown().get();
}

TEST(VolumeActorScanTest, ARescanKeepsThePreviousTreeUntilTheScannerConfirmsTheRoot) {
  TemporaryDirectory root;
  root.writeFile("first", std::string(5000, 'a'));
  ManualClock clock;
  auto enumerationMayStart = std::make_shared<testing::Gate>();
  std::atomic<int> scans = 0;
  VolumeActorTestHooks hooks;
  hooks.configureScanner = [&](Scanner& scanner) {
    // fetch_add returns the count before the addition, so 1 picks the second scan. The initial
    // scan runs freely and the rescan waits as its enumeration starts.
    if (scans.fetch_add(1) == 1) {
      scanner.enumerationDidStartForTesting = [enumerationMayStart] { enumerationMayStart->wait(); };
    }
  };
  auto actor = VolumeActor::make(configurationFor(root.path(), clock), hooks);
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  const PublishedIndexSnapshot before = actor->publishedIndexSnapshot();
  ASSERT_EQ(before.storage.fileCount(), 1);

  root.writeFile("second", std::string(5000, 'b'));
  actor->rescan().get();
  // A count of 2 says that the rescan has its scanner, while the shut gate keeps it from going on.
  // The old tree can therefore be examined at a point where the rescan cannot yet have replaced
  // it.
  ASSERT_TRUE(eventually([&] { return scans.load() == 2; }));
  EXPECT_EQ(testing::scanStateOf(*actor), VolumeScanState::scanning);
  const PublishedIndexSnapshot during = actor->publishedIndexSnapshot();
  // Node identity is a stricter test than equal contents: a rebuilt copy of the old tree, or an
  // empty placeholder, would fail it.
  EXPECT_TRUE(during.storage.isSameNode(before.storage));
  EXPECT_EQ(during.version, before.version);

  enumerationMayStart->open();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  const PublishedIndexSnapshot after = actor->publishedIndexSnapshot();
  EXPECT_EQ(testing::scanStateOf(*actor), VolumeScanState::complete);
  EXPECT_GT(after.version, before.version);
  EXPECT_EQ(after.scanGeneration, 2);
  EXPECT_EQ(after.storage.fileCount(), 2);
  actor->shutdown().get();
}

TEST(VolumeActorScanTest, ARootReplacedBeforeItsRescanIsRefusedAndThePreviousTreeStays) {
  TemporaryDirectory parent;
  // The root sits one level below the temporary directory, so that it can be renamed away while
  // its parent stays in place.
  const std::string rootPath = parent / "root";
  testing::makeDirectory(rootPath);
  parent.writeFile("root/kept", "old");
  ManualClock clock;
  std::atomic<int> scans = 0;
  VolumeActorTestHooks hooks;
  hooks.configureScanner = [&](Scanner&) {
    if (scans.fetch_add(1) == 1) {
      // Another folder takes the root's place after the actor probed it.
      ASSERT_EQ(rename(rootPath.c_str(), (parent / "moved").c_str()), 0);
      // The first folder still exists as "moved", so the new one cannot have been given its inode
      // number. The path is the same but the identity is certain to differ.
      testing::makeDirectory(rootPath);
    }
  };
  auto actor = VolumeActor::make(configurationFor(rootPath, clock), hooks);
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  const PublishedIndexSnapshot before = actor->publishedIndexSnapshot();

  // Subscribed after the first scan has ended, so the first update read below tells of the rescan.
  auto updates = actor->indexUpdates().get();
  actor->rescan().get();
  // scanEnded is already true from the first scan; the count of 2 shows that the rescan has at
  // least reached its scanner.
  ASSERT_TRUE(eventually([&] { return scans.load() == 2 && scanEnded(*actor); }));
  const VolumeActorScanStatus status = actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::aborted);
  ASSERT_TRUE(status.coverage);
  EXPECT_EQ(status.coverage->failureCode(), "scan_failed");
  EXPECT_EQ(status.coverage->failureReason(), std::string(Scanner::rootIdentityChangedReason));
  const PublishedIndexSnapshot after = actor->publishedIndexSnapshot();
  EXPECT_TRUE(after.storage.isSameNode(before.storage));
  EXPECT_EQ(after.version, before.version);
  const auto update = updates.next();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->kind, IndexUpdate::Kind::scanAborted);
  EXPECT_EQ(update->reason, std::string(Scanner::rootIdentityChangedReason));
  actor->shutdown().get();
}

TEST(VolumeActorScanTest, AMissingRootEndsAbortedWithTheScannersReason) {
  TemporaryDirectory parent;
  const std::string rootPath = parent / "absent";
  ManualClock clock;
  auto actor = VolumeActor::make(configurationFor(rootPath, clock));
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  const VolumeActorScanStatus status = actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::aborted);
  ASSERT_TRUE(status.coverage);
  EXPECT_EQ(status.coverage->failureReason(), "scan root does not exist: " + rootPath);
  // Version 0 with an empty root is the state before any publication. A failed first scan leaves
  // it untouched, and lookups still answer with null.
  EXPECT_EQ(actor->publishedVersion(), 0u);
  EXPECT_EQ(actor->publishedRoot().fileCount(), 0);
  EXPECT_EQ(actor->indexNode("/elsewhere").get(), nullptr);
  actor->shutdown().get();
}

TEST(VolumeActorScanTest, AStuckRootProbeEndsTheScanAtItsDeadlineAndKeepsTheGateUntilItReturns) {
  TemporaryDirectory root;
  ManualClock clock;
  auto probeMayReturn = std::make_shared<testing::Gate>();
  std::atomic<int> probes = 0;
  std::atomic<int> physicalCompletions = 0;
  VolumeActorConfiguration configuration = configurationFor(root.path(), clock);
  configuration.rootMetadataReader = [&, probeMayReturn](const std::string& path, const ScanIOControl& control) {
    probes += 1;
    // The reader blocks on its own thread until the test lets it go, like a metadata call that
    // hangs. The gate is captured by shared pointer, so it lives as long as the reader does.
    probeMayReturn->wait();
    return VolumeRootMetadataProbeResult::read(path, control);
  };
  VolumeActorTestHooks hooks;
  // Counts reads that have really returned, which is a different moment from the scan giving up on
  // them at the deadline.
  hooks.rootMetadataCompletion = [&] { physicalCompletions += 1; };
  auto actor = VolumeActor::make(configuration, hooks);
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return probes.load() == 1; }));
  EXPECT_EQ(testing::scanStateOf(*actor), VolumeScanState::scanning);
  // The clock moves only after the read is known to have begun. Those ten seconds bring the scan
  // to its deadline although the read itself has not returned.
  clock.advance(std::chrono::seconds(10));
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  VolumeActorScanStatus status = actor->scanStatus().get();
  ASSERT_TRUE(status.coverage);
  EXPECT_EQ(status.coverage->failureReason(), std::string(VolumeActor::rootCheckUnfinishedMessage));
  EXPECT_TRUE(status.coverage->accessPreflightReport().requiresRetryBeforeRecursiveScan);
  EXPECT_EQ(status.coverage->filesystemReadability(), ScanFilesystemReadability::unreadable);

  // The read still hangs, so the next scan does not even try.
  actor->rescan().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  status = actor->scanStatus().get();
  EXPECT_EQ(status.coverage->failureReason(), std::string(VolumeActor::priorCheckStillFinishingMessage));
  EXPECT_EQ(probes.load(), 1);

  probeMayReturn->open();
  // The next rescan has to wait for the hung read's return to be noticed; asked for earlier, it
  // could still be turned away as the previous one was.
  ASSERT_TRUE(eventually([&] { return physicalCompletions.load() == 1; }));
  actor->rescan().get();
  // Waits for the complete state and not for scanEnded, which the aborted scan before it already
  // satisfies.
  ASSERT_TRUE(eventually([&] { return actor->scanStatus().get().scanState == VolumeScanState::complete; }));
  actor->shutdown().get();
}

TEST(VolumeActorScanTest, AnAccessCheckAskingForARetryStopsTheScanBeforeTheRootIsRead) {
  TemporaryDirectory root;
  ManualClock clock;
  std::atomic<int> probes = 0;
  VolumeActorConfiguration configuration = configurationFor(root.path(), clock);
  configuration.scanAccessPreflight = [](const std::string&, const ExclusionRules&, std::stop_token,
                                         std::function<void(ScanAccessPreflightReport)> reply) {
    // The check answers within the call itself, with a report whose second value, true, asks for a
    // retry.
    reply(ScanAccessPreflightReport{{}, true});
  };
  configuration.rootMetadataReader = [&](const std::string& path, const ScanIOControl& control) {
    probes += 1;
    return VolumeRootMetadataProbeResult::read(path, control);
  };
  auto actor = VolumeActor::make(configuration);
  actor->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*actor); }));
  const VolumeActorScanStatus status = actor->scanStatus().get();
  EXPECT_EQ(status.initialScanState, VolumeScanState::aborted);
  EXPECT_EQ(status.coverage->failureReason(), std::string(VolumeActor::accessCheckIncompleteMessage));
  // No read of the root at all shows that the access check comes before the root probe and that
  // its answer ends the scan there.
  EXPECT_EQ(probes.load(), 0);
  actor->shutdown().get();
}

}  // namespace
}  // namespace quorrel
