#include "core/scanner/FastLocalFilesystemEnumerator.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/scanner/DescriptorTreeWalk.h"
#include "core/scanner/LocalTreeWalk.h"
#include "core/scanner/WalkPage.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/scanner/BackgroundCall.h"
#include "tests/core/scanner/ChildProcess.h"
#include "tests/core/scanner/EnumerationWalk.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::describeStep;
using testing::describeSteps;
using testing::makeDirectory;
using testing::TemporaryDirectory;
using Steps = std::vector<std::string>;

using ItemIdentities = std::set<std::pair<dev_t, ino_t>>;

// How many descriptors the process holds open on one of `items`. Counting only those keeps the
// count to the walk's own, whatever else the test program opens meanwhile.
std::size_t descriptorsOpenOn(const ItemIdentities& items) {
  std::size_t count = 0;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) {
    ADD_FAILURE() << "cannot list /proc/self/fd";
    return 0;
  }
  while (const dirent* entry = readdir(listing)) {
    struct stat statBuffer {};
    // Follows the descriptor's link to the item itself, however long its path.
    if (fstatat(dirfd(listing), entry->d_name, &statBuffer, 0) == 0 &&
        items.contains({statBuffer.st_dev, statBuffer.st_ino})) {
      count += 1;
    }
  }
  closedir(listing);
  return count;
}

ItemIdentities::value_type identityOf(int descriptor) {
  struct stat statBuffer {};
  EXPECT_EQ(fstat(descriptor, &statBuffer), 0);
  return {statBuffer.st_dev, statBuffer.st_ino};
}

// A walk whose first entry is stuck in the settle policy, like a walk in a hung volume, asked for
// on a thread of its own. The test lets it go on with `release`.
struct StuckWalk {
  StuckWalk(const std::string& root, Clock& clock)
      : permitsBefore(permitsInUse()),
        enumerator(FastLocalFilesystemEnumerator::open(
            root,
            [this](std::string_view, const struct stat&) {
              started.count_down();
              release.wait();
              return EntrySettlement{false, true, std::nullopt};
            },
            clock)),
        call([this](std::stop_token stop) { return enumerator->next(stop); }) {
    started.wait();
  }
  // The walk's thread may still be inside the policy, which uses the latches: they go only once
  // the walk has given its permit back.
  ~StuckWalk() {
    waitUntil([this] { return permitsInUse() <= permitsBefore; });
  }

  const std::size_t permitsBefore;
  std::latch started{1};
  std::latch release{1};
  std::unique_ptr<FastLocalFilesystemEnumerator> enumerator;
  BackgroundCall<OrderedFilesystemEnumerationStep> call;  // last: started once the rest exists
};

// Lets the read timeout pass for a stuck walk as time passes and returns what the wait answered:
// the wait looks at the walk's count a quarter of the timeout in (seeing whatever the walk got
// through before it stuck), then the rest of the time passes without a further item. A wait that
// read the time mid-advance re-arms its timer in the past, which only a later advance runs: keep
// advancing by nothing until it has answered.
OrderedFilesystemEnumerationStep letTheReadTimeoutPass(ManualClock& clock, StuckWalk& walk) {
  clock.waitForPendingTasks(1);  // the wait's timer
  clock.advance(2500ms);
  clock.waitForPendingTasks(1);  // armed again after the look
  clock.advance(10s + 1ms);
  waitUntil([&] {
    clock.advance(0ms);
    return walk.call.hasReturned();
  });
  return walk.call.get();
}

class FastLocalFilesystemEnumeratorTest : public ::testing::Test {
 protected:
  void SetUp() override { baselinePermits_ = permitsInUse(); }
  // Abandoned walks close up on their own threads; the clock and the tree must outlive them.
  void TearDown() override {
    waitUntil([this] { return permitsInUse() <= baselinePermits_; });
  }

  std::unique_ptr<FastLocalFilesystemEnumerator> open(const EntrySettlePolicy& policy) {
    return open(root_.path(), policy);
  }
  std::unique_ptr<FastLocalFilesystemEnumerator> open(const std::string& root, const EntrySettlePolicy& policy) {
    auto enumerator = FastLocalFilesystemEnumerator::open(root, policy, clock_);
    EXPECT_NE(enumerator, nullptr) << root;
    return enumerator;
  }
  EntrySettlePolicy scannerPolicy() const { return testing::scannerLikePolicy(testing::deviceOf(root_.path())); }
  testing::WalkLog walkRoot(const EntrySettlePolicy& policy, const std::string& root = {}) {
    auto enumerator = open(root.empty() ? root_.path() : root, policy);
    return testing::walk(*enumerator, policy, FilesystemPathNamespace::forRoot(root_.path()));
  }

  TemporaryDirectory root_;
  ManualClock clock_;
  std::size_t baselinePermits_ = 0;
};

TEST_F(FastLocalFilesystemEnumeratorTest, CompletesADirectoryAfterItsWholeSubtree) {
  makeDirectory(root_ / "d");
  root_.writeFile("d/one");
  root_.writeFile("d/two");
  makeDirectory(root_ / "d/empty");

  const Steps steps = describeSteps(walkRoot(scannerPolicy()));

  ASSERT_EQ(steps.size(), 7U);
  EXPECT_EQ(steps[0], "entry " + root_ / "d");
  const Steps inside(steps.begin() + 1, steps.begin() + 5);  // in the file system's order
  const auto empty = std::find(inside.begin(), inside.end(), "entry " + root_ / "d/empty");
  ASSERT_NE(empty, inside.end());
  ASSERT_NE(empty + 1, inside.end());
  EXPECT_EQ(*(empty + 1), "done " + root_ / "d/empty" + " 1");
  EXPECT_EQ(std::count(inside.begin(), inside.end(), "entry " + root_ / "d/one"), 1);
  EXPECT_EQ(std::count(inside.begin(), inside.end(), "entry " + root_ / "d/two"), 1);
  EXPECT_EQ(steps[5], "done " + root_ / "d" + " 4");
  EXPECT_EQ(steps[6], "finished");
}

TEST_F(FastLocalFilesystemEnumeratorTest, CarriesThePolicysDecisionAndKeepsOutOfUnwalkedDirectories) {
  makeDirectory(root_ / "held");
  root_.writeFile("held/unread");
  const std::string held = root_ / "held";
  struct stat heldStat {};
  ASSERT_EQ(lstat(held.c_str(), &heldStat), 0);
  const HardlinkID identity = HardlinkID::fromStat(heldStat);

  const struct {
    EntrySettlement settlement;
    Steps expected;
  } cases[] = {
      {{false, true, identity}, {"entry " + held, "done " + held + " 1", "finished"}},  // at once, count 1
      {{false, false, identity}, {"entry " + held, "finished"}},                        // silently skipped
  };
  for (const auto& [settlement, expected] : cases) {
    const testing::WalkLog log = walkRoot([&](std::string_view, const struct stat&) { return settlement; });
    EXPECT_EQ(describeSteps(log), expected);
    EXPECT_EQ(std::get<FilesystemEnumerationEntry>(log.steps[0]).presettled, settlement);
  }
}

TEST_F(FastLocalFilesystemEnumeratorTest, RootsWithoutAnythingToHandOut) {
  const std::string file = root_.writeFile("file");
  const std::string empty = root_ / "empty";
  makeDirectory(empty);
  const std::string missing = root_ / "missing";
  const std::string link = root_ / "link";
  ASSERT_EQ(symlink("empty", link.c_str()), 0);
  const struct {
    std::string root;
    Steps expected;
  } cases[] = {
      {empty, {"finished", "finished"}},  // the root itself is never an entry nor completed
      {file, {"finished", "finished"}},
      {link, {"finished", "finished"}},  // never followed, not even at the root
      {missing, {"issue " + missing + " " + std::to_string(ENOENT), "finished", "finished"}},
  };
  for (const auto& [root, expected] : cases) {
    auto enumerator = open(root, scannerPolicy());
    ASSERT_NE(enumerator, nullptr) << root;
    Steps steps;
    for (std::size_t index = 0; index < expected.size(); ++index) {
      steps.push_back(describeStep(enumerator->next({})));
    }
    EXPECT_EQ(steps, expected) << root;
  }
  EXPECT_EQ(FastLocalFilesystemEnumerator::open("", scannerPolicy(), clock_), nullptr);
  EXPECT_EQ(FastLocalFilesystemEnumerator::open(std::string("/tmp\0x", 6), scannerPolicy(), clock_), nullptr);
}

TEST_F(FastLocalFilesystemEnumeratorTest, PathsJoinTheRootAsGivenWithoutDoublingItsSlash) {
  root_.writeFile("f");
  const testing::WalkLog log = walkRoot(scannerPolicy(), root_.path() + "/");
  EXPECT_EQ(describeSteps(log), (Steps{"entry " + root_ / "f", "finished"}));
}

TEST_F(FastLocalFilesystemEnumeratorTest, AnUnreadableDirectoryIsHandedOutOnceThenReportedAndCompleted) {
  if (const auto root = testing::childArgument()) {
    testing::becomeUnprivileged();
    const std::string locked = *root + "/locked";
    const auto policy = testing::scannerLikePolicy(testing::deviceOf(*root));
    auto enumerator = FastLocalFilesystemEnumerator::open(*root, policy);
    EXPECT_EQ(describeSteps(testing::walk(*enumerator, policy, FilesystemPathNamespace::forRoot(*root))),
              (Steps{"entry " + locked, "issue " + locked + " " + std::to_string(EACCES), "done " + locked + " 1",
                     "finished"}));
    testing::finishChild();
  }
  ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root_ / "locked").c_str(), 0), 0);
  testing::expectChildPassed(testing::runCurrentTestInChild(root_.path()));
  chmod((root_ / "locked").c_str(), 0755);
}

// Between its listing and its opening a directory gives way to a link, or to another directory:
// neither is entered; the directory is reported as one that could not be entered.
TEST_F(FastLocalFilesystemEnumeratorTest, NeverEntersWhatTookADirectorysPlaceAfterItWasListed) {
  const TemporaryDirectory elsewhere;
  makeDirectory(elsewhere / "target");
  elsewhere.writeFile("target/secret");
  const std::string victim = root_ / "victim";
  const struct {
    const char* name;
    std::function<void()> replace;
    int expectedError;
  } cases[] = {
      {"a link", [&] { ASSERT_EQ(symlink((elsewhere / "target").c_str(), victim.c_str()), 0); }, ENOTDIR},
      {"another directory", [&] { ASSERT_EQ(rename((elsewhere / "target").c_str(), victim.c_str()), 0); }, ENOENT},
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    makeDirectory(victim);
    root_.writeFile("victim/inside");
    const EntrySettlePolicy scanner = scannerPolicy();
    bool replaced = false;
    const auto replacing = [&](std::string_view path, const struct stat& statBuffer) {
      if (path == victim && !replaced) {  // the walk has its lstat and is about to enter it
        replaced = true;
        EXPECT_EQ(rename(victim.c_str(), (elsewhere / ("moved" + std::to_string(index))).c_str()), 0);
        cases[index].replace();
      }
      return scanner(path, statBuffer);
    };
    EXPECT_EQ(describeSteps(walkRoot(replacing)),
              (Steps{"entry " + victim, "issue " + victim + " " + std::to_string(cases[index].expectedError),
                     "done " + victim + " 1", "finished"}))
        << cases[index].name;
    if (index == 0) {
      ASSERT_EQ(unlink(victim.c_str()), 0);
    } else {
      ASSERT_EQ(rename(victim.c_str(), (elsewhere / "target").c_str()), 0);
    }
  }
}

// Deeper than the descriptors the walk keeps open: the closed levels are opened again on the way
// back up, and listing goes on where it stopped.
TEST_F(FastLocalFilesystemEnumeratorTest, KeepsItsDescriptorsBoundedInADeepTree) {
  constexpr int kDepth = 3000;
  // The paths grow far beyond PATH_MAX: the tree is made and removed one level at a time.
  ItemIdentities directories;
  int level = ::open(root_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(level, 0);
  directories.insert(identityOf(level));
  for (int depth = 0; depth < kDepth; ++depth) {
    ASSERT_EQ(mkdirat(level, "d", 0755), 0);
    const int file = openat(level, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    close(file);
    const int deeper = openat(level, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(level);
    level = deeper;
    ASSERT_GE(level, 0);
    directories.insert(identityOf(level));
  }
  close(level);

  std::size_t mostDescriptors = 0;
  const EntrySettlePolicy scanner = scannerPolicy();
  const auto counting = [&](std::string_view path, const struct stat& statBuffer) {
    mostDescriptors = std::max(mostDescriptors, descriptorsOpenOn(directories));
    return scanner(path, statBuffer);
  };
  const testing::WalkLog log = walkRoot(counting);

  EXPECT_GT(mostDescriptors, 1U) << "the count must see the walk's own descriptors";
  // The one beyond the bound: a level just opened, before the walk closes the outermost.
  EXPECT_LE(mostDescriptors, DescriptorTreeWalk::maximumOpenDirectories + 1);
  EXPECT_EQ(log.entries.size(), 2U * kDepth);
  EXPECT_EQ(log.completions.size(), static_cast<std::size_t>(kDepth));
  EXPECT_EQ(log.completions.at(root_ / "d").representedNodeCount, 2 * kDepth - 1);  // all but the root's file
  EXPECT_TRUE(log.issues.empty());
  EXPECT_EQ(log.terminalStepIndex, 6U);

  for (int depth = kDepth; depth > 0; --depth) {
    unlink((root_ / "d/f").c_str());  // the innermost directory holds none
    const bool hasDeeper = rename((root_ / "d/d").c_str(), (root_ / "next").c_str()) == 0;
    ASSERT_EQ(rmdir((root_ / "d").c_str()), 0);
    if (hasDeeper) {
      ASSERT_EQ(rename((root_ / "next").c_str(), (root_ / "d").c_str()), 0);
    }
  }
}

// A bind mount of an ancestor below itself: met again, the directory is reported, not walked.
TEST(FastLocalFilesystemEnumeratorCycleTest, ReportsADirectoryMetAgainBelowItselfInsteadOfWalkingIt) {
  if (const auto root = testing::childArgument()) {
    testing::enterPrivateMountNamespace();
    if (mount(root->c_str(), (*root + "/a/loop").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      testing::childCannotSetUp("could not bind-mount the tree into itself");
    }
    const auto policy = testing::scannerLikePolicy(testing::deviceOf(*root));
    auto enumerator = FastLocalFilesystemEnumerator::open(*root, policy);
    EXPECT_EQ(describeSteps(testing::walk(*enumerator, policy, FilesystemPathNamespace::forRoot(*root))),
              (Steps{"entry " + *root + "/a", "issue " + *root + "/a/loop " + std::to_string(ELOOP),
                     "done " + *root + "/a 1", "finished"}));
    testing::finishChild();
  }
  TemporaryDirectory root;
  makeDirectory(root / "a");
  makeDirectory(root / "a/loop");
  testing::expectChildPassed(testing::runCurrentTestInChild(root.path()));
}

TEST_F(FastLocalFilesystemEnumeratorTest, ASlowWalkStaysAliveItemByItem) {
  for (const char* name : {"a", "b", "c"}) {
    root_.writeFile(name);
  }
  // Each entry takes six seconds of the ten allowed: eighteen in all, never ten without one.
  const auto slowPolicy = [this](std::string_view, const struct stat&) {
    clock_.advance(6s);
    return EntrySettlement{false, true, std::nullopt};
  };
  const testing::WalkLog log = walkRoot(slowPolicy);
  EXPECT_EQ(log.entries.size(), 3U);
  EXPECT_EQ(describeStep(log.steps.back()), "finished");
}

TEST_F(FastLocalFilesystemEnumeratorTest, AStuckWalkTimesOutTheRootAndClosesUpWhenItReturns) {
  root_.writeFile("stuck");
  StuckWalk walk(root_.path(), clock_);
  EXPECT_EQ(describeStep(letTheReadTimeoutPass(clock_, walk)), "timedOut " + root_.path() + " root");

  // Released while still stuck: the release does not wait, and the walk keeps its permit until it
  // returns, then stops (which the StuckWalk waits for as it goes).
  walk.enumerator.reset();
  EXPECT_EQ(permitsInUse(), baselinePermits_ + 1);
  walk.release.count_down();
}

// The walk got stuck while its caller waited for it; the caller gives up and its clock goes.
// When the walk comes back it must not read that clock (AddressSanitizer sees any read).
TEST_F(FastLocalFilesystemEnumeratorTest, AnAbandonedWalkNeverReadsItsClockAgain) {
  root_.writeFile("stuck");
  for (const bool timesOut : {true, false}) {
    auto clock = std::make_unique<ManualClock>();
    StuckWalk walk(root_.path(), *clock);
    if (timesOut) {
      EXPECT_EQ(describeStep(letTheReadTimeoutPass(*clock, walk)), "timedOut " + root_.path() + " root");
    } else {
      walk.call.cancel();
      EXPECT_EQ(describeStep(walk.call.get()), "cancelled");
    }
    walk.enumerator.reset();
    clock.reset();
    walk.release.count_down();  // the walk notes its progress and closes up
  }
}

TEST_F(FastLocalFilesystemEnumeratorTest, ACancelledWaitIsCancelled) {
  root_.writeFile("stuck");
  StuckWalk walk(root_.path(), clock_);
  walk.call.cancel();
  EXPECT_EQ(describeStep(walk.call.get()), "cancelled");
  walk.release.count_down();
}

TEST_F(FastLocalFilesystemEnumeratorTest, AStopRequestStopsAWalkThatRunsAhead) {
  for (std::size_t index = 0; index < 2 * FastLocalFilesystemEnumerator::queuedPageCapacity * WalkPage::capacity;
       ++index) {
    root_.writeFile("f" + std::to_string(index));
  }
  auto enumerator = open(scannerPolicy());
  std::stop_source stop;
  EXPECT_TRUE(std::holds_alternative<FilesystemEnumerationEntry>(enumerator->next(stop.get_token())));
  stop.request_stop();
  waitUntil([this] { return permitsInUse() <= baselinePermits_; });  // while the enumerator lives
}

TEST_F(FastLocalFilesystemEnumeratorTest, WithEveryPermitTakenTheWalkIsRefusedUntilOneIsFree) {
  root_.writeFile("file");
  auto enumerator = open(scannerPolicy());
  std::vector<BlockingWorkExecutor::Permit> taken;
  while (auto permit = BlockingWorkExecutor::shared().tryAcquire()) {
    taken.push_back(std::move(*permit));
  }
  EXPECT_EQ(describeStep(enumerator->next({})), "workerBudgetExhausted");
  taken.pop_back();
  EXPECT_EQ(describeStep(enumerator->next({})), "entry " + root_ / "file");
}

TEST_F(FastLocalFilesystemEnumeratorTest, ReleasedMidWalkItStopsTheWalkWithoutWaiting) {
  for (std::size_t index = 0; index < 2 * FastLocalFilesystemEnumerator::queuedPageCapacity * WalkPage::capacity;
       ++index) {
    root_.writeFile("f" + std::to_string(index));
  }
  auto enumerator = open(scannerPolicy());
  EXPECT_TRUE(std::holds_alternative<FilesystemEnumerationEntry>(enumerator->next({})));
  enumerator.reset();  // the walk may be waiting for room in its full queue
  waitUntil([this] { return permitsInUse() <= baselinePermits_; });

  // Never started, or already finished: nothing is left running.
  enumerator = open(scannerPolicy());
  enumerator.reset();
  EXPECT_LE(permitsInUse(), baselinePermits_);
}

// A walk on two threads of which only the first to run walks: the other, like a walker a busy
// machine starts late, finds the walk over when it runs.
class WalkWithALateWalker final : public LocalTreeWalk {
 public:
  const std::string& rootPath() const override { return root_; }
  std::size_t mostWalkers() const override { return 2; }
  void run(WalkHandover& handover) override {
    if (runs_.fetch_add(1) == 0) {
      std::unique_ptr<WalkPage> page = handover.takeSparePage();
      page->addFinished();
      handover.pages.send(std::move(page));
    } else {
      std::this_thread::sleep_for(50ms);
    }
  }
  void abandon() override {}

 private:
  const std::string root_ = "/walked";
  std::atomic<int> runs_{0};
};

TEST_F(FastLocalFilesystemEnumeratorTest, AFinishedWalkHasGivenEveryPermitBack) {
  FastLocalFilesystemEnumerator enumerator(std::make_shared<WalkWithALateWalker>(), clock_);
  EXPECT_EQ(describeStep(enumerator.next({})), "finished");
  EXPECT_EQ(permitsInUse(), baselinePermits_) << "what the caller starts next finds every permit free";
}

// A walk on eight threads that each send pages of one issue until the queue is cancelled, counting
// the sends begun and those taken.
class EndlessWalk final : public LocalTreeWalk {
 public:
  const std::string& rootPath() const override { return root_; }
  std::size_t mostWalkers() const override { return 8; }
  void run(WalkHandover& handover) override {
    for (;;) {
      std::unique_ptr<WalkPage> page = handover.takeSparePage();
      page->addIssue(root_ + "/unreadable", EIO);
      sendsBegun.fetch_add(1);
      if (!handover.pages.send(std::move(page))) {
        return;
      }
      sendsTaken.fetch_add(1);
    }
  }
  void abandon() override {}

  std::atomic<std::size_t> sendsBegun{0};
  std::atomic<std::size_t> sendsTaken{0};

 private:
  const std::string root_ = "/walked";
};

// However many walkers run ahead of a caller that stopped taking pages, they queue at most a few:
// each walker then waits with its own full page.
TEST_F(FastLocalFilesystemEnumeratorTest, WalkersQueueAtMostAFewPagesTogether) {
  auto walk = std::make_shared<EndlessWalk>();
  auto enumerator = std::make_unique<FastLocalFilesystemEnumerator>(walk, clock_);
  EXPECT_EQ(describeStep(enumerator->next({})), "issue /walked/unreadable " + std::to_string(EIO));
  const std::size_t mostTaken = 1 + FastLocalFilesystemEnumerator::mostQueuedPages;  // that page and those queued
  waitUntil([&] { return walk->sendsTaken >= mostTaken && walk->sendsBegun - walk->sendsTaken == walk->mostWalkers(); });
  std::this_thread::sleep_for(20ms);  // time for a send beyond the bound to get through
  EXPECT_EQ(walk->sendsTaken.load(), mostTaken);
  enumerator.reset();
  waitUntil([this] { return permitsInUse() <= baselinePermits_; });
}

TEST_F(FastLocalFilesystemEnumeratorTest, DescendingWithoutTrackingIsAProgrammingError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  makeDirectory(root_ / "d");
  const auto contractBreaking = [](std::string_view, const struct stat& statBuffer) {
    return EntrySettlement{true, false, HardlinkID::fromStat(statBuffer)};
  };
  EXPECT_DEATH(walkRoot(contractBreaking), "descended without tracking");
}

}  // namespace
}  // namespace quorrel
