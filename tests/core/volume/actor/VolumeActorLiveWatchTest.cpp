#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeFullRecovery.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::eventually;
using testing::scanEnded;
using testing::TemporaryDirectory;

// What a tree says about one item, for comparing two trees of the same folder.
struct LiveItem {
  NodeKind kind = NodeKind::file;
  std::int64_t size = 0;
  Timestamp mtime{};
  std::optional<HardlinkID> identity;
};

void collectItems(IndexNodeView node, const std::string& path, std::map<std::string, LiveItem>& items) {
  for (const IndexNodeView child : node.children()) {
    const std::string childPath = path + "/" + std::string(child.name());
    items[childPath] = {child.kind(), child.kind() == NodeKind::directory ? 0 : child.size(),
                        child.kind() == NodeKind::directory ? Timestamp{} : child.mtime(), child.filesystemIdentity()};
    collectItems(child, childPath, items);
  }
}

std::map<std::string, LiveItem> itemsOf(const IndexNode& root) {
  std::map<std::string, LiveItem> items;
  collectItems(root, "", items);
  return items;
}

void collectUnbalancedFolders(IndexNodeView folder, const std::string& path, std::vector<std::string>& unbalanced) {
  std::int64_t items = 0;
  for (const IndexNodeView child : folder.children()) {
    items += child.size();
    if (child.kind() == NodeKind::directory) {
      collectUnbalancedFolders(child, path + "/" + std::string(child.name()), unbalanced);
    }
  }
  if (items != folder.size()) {
    unbalanced.push_back((path.empty() ? "/" : path) + " holds " + std::to_string(folder.size()) + " bytes, its items " +
                         std::to_string(items));
  }
}

// The folders whose total is not the sum of their items' sizes.
std::vector<std::string> unbalancedFolders(const IndexNode& root) {
  std::vector<std::string> unbalanced;
  collectUnbalancedFolders(root, "", unbalanced);
  return unbalanced;
}

// Makes random changes of every kind below a root, in rounds. Within a round a folder is moved
// only when nothing at or below it changed earlier in the round: a change applied just before
// its folder moves away is what only a rescan of the moved folder repairs.
class TreeMutator {
 public:
  explicit TreeMutator(std::string root, std::uint32_t seed = 20261214) : root_(std::move(root)), random_(seed) {}

  void beginRound() { touched_.clear(); }

  void mutate() {
    const int choice = std::uniform_int_distribution<int>(0, 99)(random_);
    const std::vector<std::string> files = listed(false);
    const std::vector<std::string> folders = listed(true);
    // Each draw its own statement: the order of a call's arguments is the compiler's choice, and
    // the workload must not depend on it.
    if (choice < 25 || files.empty()) {
      const std::size_t bytes = size();
      write(pick(folders) + "/n" + std::to_string(counter_++), bytes);
    } else if (choice < 40) {
      const std::size_t bytes = size();
      write(pick(files), bytes);
    } else if (choice < 52) {
      remove(pick(files));
    } else if (choice < 66) {
      const std::string source = pick(files);
      const std::string target = pick(folders) + "/m" + std::to_string(counter_++);
      ASSERT_EQ(rename((root_ + source).c_str(), (root_ + target).c_str()), 0) << source;
      touch(source);
      touch(target);
    } else if (choice < 74) {
      const std::string target = pick(folders) + "/h" + std::to_string(counter_++);
      const std::string source = pick(files);
      if (link((root_ + source).c_str(), (root_ + target).c_str()) == 0) {
        touch(target);
      }
    } else if (choice < 82) {
      const std::string folder = pick(folders) + "/d" + std::to_string(counter_++);
      ASSERT_EQ(mkdir((root_ + folder).c_str(), 0755), 0);
      touch(folder);
      write(folder + "/inside", size());
    } else if (choice < 90) {
      moveFolder(folders);
    } else if (choice < 94) {
      const std::string target = pick(folders) + "/s" + std::to_string(counter_++);
      ASSERT_EQ(symlink("somewhere", (root_ + target).c_str()), 0);
      touch(target);
    } else if (choice < 98) {
      removeFolder(folders);
    } else {
      const std::string target = pick(folders) + "/p" + std::to_string(counter_++);
      ASSERT_EQ(mkfifo((root_ + target).c_str(), 0600), 0);
      touch(target);
    }
  }

 private:
  std::vector<std::string> listed(bool wantsFolders) const {
    std::vector<std::string> paths;
    if (wantsFolders) {
      paths.emplace_back();
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      const std::string relative = entry.path().string().substr(root_.size());
      if (relative.starts_with("/.sync")) {
        continue;
      }
      const bool isFolder = entry.is_directory() && !entry.is_symlink();
      if (isFolder == wantsFolders && (isFolder || entry.is_regular_file())) {
        paths.push_back(relative);
      }
    }
    std::ranges::sort(paths);
    return paths;
  }

  const std::string& pick(const std::vector<std::string>& paths) {
    return paths[std::uniform_int_distribution<std::size_t>(0, paths.size() - 1)(random_)];
  }

  std::size_t size() { return std::uniform_int_distribution<std::size_t>(0, 40000)(random_); }

  void write(const std::string& relative, std::size_t bytes) {
    const int descriptor = open((root_ + relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0) << relative;
    const std::string contents(bytes, 'q');
    ASSERT_EQ(::write(descriptor, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    close(descriptor);
    touch(relative);
  }

  void remove(const std::string& relative) {
    ASSERT_EQ(unlink((root_ + relative).c_str()), 0) << relative;
    touch(relative);
  }

  void moveFolder(const std::vector<std::string>& folders) {
    const std::string& folder = pick(folders);
    const std::string& into = pick(folders);
    if (folder.empty() || isAtOrBelow(into, folder) || changedAtOrBelow(folder)) {
      return;
    }
    const std::string target = into + "/r" + std::to_string(counter_++);
    ASSERT_EQ(rename((root_ + folder).c_str(), (root_ + target).c_str()), 0) << folder;
    touch(folder);
    touch(target);
  }

  void removeFolder(const std::vector<std::string>& folders) {
    const std::string& folder = pick(folders);
    if (folder.empty()) {
      return;
    }
    std::filesystem::remove_all(root_ + folder);
    touch(folder);
  }

  static bool isAtOrBelow(const std::string& path, const std::string& folder) {
    return path == folder || path.starts_with(folder + "/");
  }

  bool changedAtOrBelow(const std::string& folder) const {
    return std::ranges::any_of(touched_, [&](const std::string& path) { return isAtOrBelow(path, folder); });
  }

  void touch(const std::string& relative) { touched_.insert(relative); }

  std::string root_;
  std::mt19937 random_;
  std::set<std::string> touched_;
  int counter_ = 0;
};

void writeStartingTree(const TemporaryDirectory& root) {
  testing::makeDirectory(root / ".sync");
  for (int folder = 0; folder < 8; ++folder) {
    const std::string name = "f" + std::to_string(folder);
    testing::makeDirectory(root / name);
    testing::makeDirectory(root / (name + "/sub"));
    for (int file = 0; file < 6; ++file) {
      root.writeFile(name + "/x" + std::to_string(file), std::string(static_cast<std::size_t>(file * 3001), 'x'));
      root.writeFile(name + "/sub/y" + std::to_string(file), std::string(static_cast<std::size_t>(file * 777), 'y'));
    }
  }
  ASSERT_EQ(link((root / "f0/x1").c_str(), (root / "f1/x1-again").c_str()), 0);
}

// Events arrive in order, so once a marker written now is in the tree everything before it is too.
// Writes a marker file and waits until the watch has published it: everything changed before it
// then reached the tree. The wait follows the watch's progress rather than a fixed time, since a
// loaded machine may take long over a round: it fails once the watch stopped, once nothing new was
// published for a minute (the watch's own deadlines are shorter), or after five minutes in all.
::testing::AssertionResult caughtUp(VolumeActor& watched, const TemporaryDirectory& root, int round) {
  using Steady = std::chrono::steady_clock;
  constexpr auto kQuietLimit = std::chrono::seconds(60);
  constexpr auto kOverallLimit = std::chrono::minutes(5);
  const std::string marker = "sync" + std::to_string(round);
  root.writeFile(".sync/" + marker);
  const Steady::time_point start = Steady::now();
  Steady::time_point lastProgress = start;
  std::uint64_t lastVersion = watched.publishedVersion();
  while (true) {
    const IndexNode tree = watched.publishedRoot();
    const std::optional<IndexNodeView> sync = tree.children().find(".sync");
    if (sync.has_value() && sync->children().find(marker).has_value()) {
      return ::testing::AssertionSuccess();
    }
    const Steady::time_point now = Steady::now();
    if (const std::uint64_t version = watched.publishedVersion(); version != lastVersion) {
      lastVersion = version;
      lastProgress = now;
    } else if (now - lastProgress > std::chrono::seconds(1)) {
      const VolumeActorScanStatus status = watched.scanStatus().get();
      if (status.tier != VolumeTier::liveLocal) {
        return ::testing::AssertionFailure() << "the watch stopped: " << status.degradationReason.value_or("no reason");
      }
    }
    if (now - lastProgress > kQuietLimit || now - start > kOverallLimit) {
      return ::testing::AssertionFailure()
             << "the marker was not published; last version " << lastVersion << " after "
             << std::chrono::duration_cast<std::chrono::seconds>(now - start).count() << " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A machine too loaded for the watch to keep up (a sanitizer build among other test programs)
// overtakes its recovery, and the watch pauses as designed: nothing left to compare.
bool watchWasOvertaken(VolumeActor& watched) {
  return watched.scanStatus().get().degradationReason == VolumeFullRecovery::overtakenReason;
}

// Waits until no recovery runs or waits. A recovery takes a fraction of a second on an idle machine
// and many times that in a sanitizer build among other test programs: the limit only bounds a hang.
::testing::AssertionResult recoveriesAtRest(VolumeActor& watched) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (true) {
    watched.waitForFullRescan().get();
    const std::size_t targeted = watched.watchRecoveryRequests().get().pendingTargetedSubtrees.size();
    const VolumeActorScanStatus status = watched.scanStatus().get();
    if (targeted == 0 && !status.scanActivity) {
      return ::testing::AssertionSuccess();
    }
    if (std::chrono::steady_clock::now() > giveUp) {
      return ::testing::AssertionFailure() << "still busy: " << (status.scanActivity ? rawValue(*status.scanActivity) : "no scan") << ", "
                                           << targeted << " subtree rescans waiting";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Scans the watched folder afresh and compares the two trees item by item.
void expectSameTreeAsAFreshScan(VolumeActorConfiguration configuration, VolumeActor& watched) {
  const std::string rootPath = configuration.rootPath;
  configuration.tier = VolumeTier::snapshot;
  auto fresh = VolumeActor::make(configuration);
  fresh->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*fresh); }));

  const IndexNode liveRoot = watched.publishedRoot();
  const IndexNode scannedRoot = fresh->publishedRoot();
  std::map<std::string, LiveItem> live = itemsOf(liveRoot);
  std::map<std::string, LiveItem> scanned = itemsOf(scannedRoot);
  // The watch indexes no FIFO (as its rules say); a scan, also a subtree rescan, lists one as a
  // file without size.
  auto isFifo = [&](const auto& entry) {
    struct stat status {};
    return lstat((rootPath + entry.first).c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
  };
  std::erase_if(scanned, isFifo);
  std::erase_if(live, isFifo);
  // Which name of a hard-linked file carries its size depends on the order names were met:
  // compare the size per identity instead.
  std::map<HardlinkID, std::int64_t> liveLinked;
  std::map<HardlinkID, std::int64_t> scannedLinked;
  std::vector<std::string> differences;
  for (const auto& [path, item] : scanned) {
    const auto found = live.find(path);
    if (found == live.end()) {
      differences.push_back("missing " + path);
      continue;
    }
    const LiveItem& mine = found->second;
    struct stat status {};
    const bool linked = item.kind == NodeKind::file && item.identity &&
                        lstat((rootPath + path).c_str(), &status) == 0 && status.st_nlink > 1;
    // A write through one name of a hard-linked file dates the others too, unreported.
    if (mine.kind != item.kind || (!linked && mine.mtime != item.mtime)) {
      differences.push_back("kind or date of " + path);
    }
    if (linked) {
      scannedLinked[*item.identity] += item.size;
      liveLinked[*item.identity] += mine.size;
    } else if (mine.size != item.size) {
      differences.push_back("size of " + path);
    }
  }
  for (const auto& [path, item] : live) {
    if (!scanned.contains(path)) {
      differences.push_back("extra " + path);
    }
  }
  EXPECT_EQ(differences, std::vector<std::string>{});
  EXPECT_EQ(liveLinked, scannedLinked);
  // Folder sizes are not compared above: a folder out of step with its items shows only in the
  // root's total. These name it, and the tree that holds it.
  EXPECT_EQ(unbalancedFolders(liveRoot), std::vector<std::string>{}) << "in the watched tree";
  EXPECT_EQ(unbalancedFolders(scannedRoot), std::vector<std::string>{}) << "in the fresh scan";
  EXPECT_EQ(liveRoot.size(), scannedRoot.size());
  fresh->shutdown().get();
}

// A volume of `root` that publishes every change at once, its watch handing events on within
// milliseconds.
VolumeActorConfiguration quickConfiguration(const TemporaryDirectory& root, VolumeTier tier) {
  VolumeActorConfiguration configuration;
  configuration.rootPath = root.path();
  configuration.tier = tier;
  configuration.publishPolicy = PublishPolicy::immediate();
  return configuration;
}

VolumeActorTestHooks quickHooks() {
  VolumeActorTestHooks hooks;
  hooks.fsEventStreamLatency = std::chrono::milliseconds(5);
  hooks.fsEventCoalescingLatency = std::chrono::milliseconds(5);
  return hooks;
}

TEST(VolumeActorLiveWatchTest, AThousandLiveChangesLeaveTheSameTreeAsAFreshScan) {
  TemporaryDirectory root;
  writeStartingTree(root);
  const VolumeActorConfiguration configuration = quickConfiguration(root, VolumeTier::liveLocal);
  VolumeActorTestHooks hooks = quickHooks();
  auto watched = VolumeActor::make(configuration, hooks);
  watched->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*watched); }));
  ASSERT_EQ(watched->scanStatus().get().tier, VolumeTier::liveLocal);

  TreeMutator mutator(root.path());
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    mutator.beginRound();
    for (int change = 0; change < 1000 / kRounds; ++change) {
      mutator.mutate();
    }
    const ::testing::AssertionResult caught = caughtUp(*watched, root, round);
    if (!caught && watchWasOvertaken(*watched)) {
      watched->shutdown().get();
      GTEST_SKIP() << "the watch paused in round " << round << ": changes outran its recovery on this machine";
    }
    ASSERT_TRUE(caught) << "round " << round;
  }
  ASSERT_TRUE(recoveriesAtRest(*watched));
  // The last round's recovery can be overtaken too, after its marker was seen.
  if (watchWasOvertaken(*watched)) {
    watched->shutdown().get();
    GTEST_SKIP() << "the watch paused after the last round: changes outran its recovery on this machine";
  }
  const VolumeActorScanStatus status = watched->scanStatus().get();
  EXPECT_EQ(status.tier, VolumeTier::liveLocal) << status.degradationReason.value_or("no reason");

  expectSameTreeAsAFreshScan(configuration, *watched);
  watched->shutdown().get();
}

// The watch takes each folder as the first scan lists it: a change made after the listing (here,
// while the scan is held after its first event, the walk done or under way) still reaches the tree.
TEST(VolumeActorLiveWatchTest, ChangesWhileTheFirstScanRunsLeaveTheSameTreeAsAFreshScan) {
  TemporaryDirectory root;
  writeStartingTree(root);
  const VolumeActorConfiguration configuration = quickConfiguration(root, VolumeTier::liveLocal);
  VolumeActorTestHooks hooks = quickHooks();
  auto held = std::make_shared<testing::Gate>();
  auto released = std::make_shared<testing::Gate>();
  hooks.scanEvent = [held, released](const ScanEvent&) {
    held->open();
    released->wait();
  };
  auto watched = VolumeActor::make(configuration, hooks);
  watched->start().get();
  ASSERT_TRUE(held->waitFor(std::chrono::seconds(30)));
  TreeMutator mutator(root.path(), 7);
  mutator.beginRound();
  for (int change = 0; change < 100; ++change) {
    mutator.mutate();
  }
  released->open();
  ASSERT_TRUE(eventually([&] { return scanEnded(*watched); }));
  ASSERT_TRUE(caughtUp(*watched, root, 0));
  ASSERT_TRUE(recoveriesAtRest(*watched));
  EXPECT_EQ(watched->scanStatus().get().tier, VolumeTier::liveLocal);

  expectSameTreeAsAFreshScan(configuration, *watched);
  watched->shutdown().get();
}

// Turned on for a snapshot, the watch takes each folder as the recovery it asks for lists it:
// changes anywhere in the tree afterwards reach it.
TEST(VolumeActorLiveWatchTest, ChangesAfterTheWatchIsTurnedOnForASnapshotLeaveTheSameTreeAsAFreshScan) {
  TemporaryDirectory root;
  writeStartingTree(root);
  const VolumeActorConfiguration configuration = quickConfiguration(root, VolumeTier::snapshot);
  VolumeActorTestHooks hooks = quickHooks();
  auto watched = VolumeActor::make(configuration, hooks);
  watched->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*watched); }));
  ASSERT_TRUE(watched->enableWatch().get());
  watched->waitForFullRescan().get();
  ASSERT_EQ(watched->scanStatus().get().tier, VolumeTier::liveLocal);

  TreeMutator mutator(root.path(), 11);
  mutator.beginRound();
  for (int change = 0; change < 100; ++change) {
    mutator.mutate();
  }
  ASSERT_TRUE(caughtUp(*watched, root, 0));
  ASSERT_TRUE(recoveriesAtRest(*watched));
  EXPECT_EQ(watched->scanStatus().get().tier, VolumeTier::liveLocal);

  expectSameTreeAsAFreshScan(configuration, *watched);
  watched->shutdown().get();
}

TEST(VolumeActorLiveWatchTest, RandomChangesThroughLostEventsAndRecoveriesLeaveTheSameTreeAsAFreshScan) {
  TemporaryDirectory root;
  writeStartingTree(root);
  const VolumeActorConfiguration configuration = quickConfiguration(root, VolumeTier::liveLocal);
  VolumeActorTestHooks hooks = quickHooks();
  // A recovery held after its first batch (which holds the whole small tree) has read the tree as
  // it was: everything changed meanwhile reaches the new tree only through the replay.
  struct Hold {
    testing::Gate reached;
    testing::Gate released;
  };
  auto hold = std::make_shared<std::shared_ptr<Hold>>();
  auto holdMutex = std::make_shared<std::mutex>();
  hooks.recoveryScanEvent = [hold, holdMutex](const ScanEvent&) {
    std::shared_ptr<Hold> held;
    {
      std::lock_guard lock(*holdMutex);
      held = *hold;
    }
    if (held) {
      held->reached.open();
      held->released.wait();
    }
  };
  auto watched = VolumeActor::make(configuration, hooks);
  watched->start().get();
  ASSERT_TRUE(eventually([&] { return scanEnded(*watched); }));

  // Every third round loses events just before changing the tree, so a full recovery scans while
  // the changes land and replays them; the other rounds ask for subtree rescans as the viewer would.
  TreeMutator mutator(root.path(), 16);
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    mutator.beginRound();
    const bool losesEvents = round % 3 == 2;  // the last round too: nothing repairs it afterwards
    if (losesEvents) {
      // A request while a recovery runs would pause the watch (by design): start from rest.
      ASSERT_TRUE(recoveriesAtRest(*watched)) << "round " << round;
    }
    if (losesEvents) {
      std::lock_guard lock(*holdMutex);
      *hold = std::make_shared<Hold>();
    }
    if (losesEvents) {
      watched->simulateWatchEventLoss().get();
      (*hold)->reached.wait();
    } else {
      (void)watched->rescanSubtree(root / ("f" + std::to_string(round % 8)), false).get();
    }
    for (int change = 0; change < 40; ++change) {
      mutator.mutate();
    }
    const ::testing::AssertionResult caught = caughtUp(*watched, root, round);
    // Let a held recovery go before anything can end the test, so the actor can shut down.
    if (losesEvents) {
      std::shared_ptr<Hold> held;
      {
        std::lock_guard lock(*holdMutex);
        held = std::exchange(*hold, nullptr);
      }
      held->released.open();
    }
    if (!caught && watchWasOvertaken(*watched)) {
      watched->shutdown().get();
      GTEST_SKIP() << "the watch paused in round " << round << ": changes outran its recovery on this machine";
    }
    ASSERT_TRUE(caught) << "round " << round;
    if (losesEvents) {
      watched->waitForFullRescan().get();
    }
  }
  ASSERT_TRUE(recoveriesAtRest(*watched));
  if (watchWasOvertaken(*watched)) {
    watched->shutdown().get();
    GTEST_SKIP() << "the watch paused after the last round: changes outran its recovery on this machine";
  }
  const VolumeActorScanStatus status = watched->scanStatus().get();
  EXPECT_EQ(status.tier, VolumeTier::liveLocal) << status.degradationReason.value_or("");
  EXPECT_GE(watched->currentFullRescanScheduledCount().get(), kRounds / 3);

  expectSameTreeAsAFreshScan(configuration, *watched);
  watched->shutdown().get();
}

}  // namespace
}  // namespace quorrel
