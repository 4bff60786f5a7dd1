// The parallel walk beyond what every road shares: opening from the root when it keeps no
// descriptors for later, a tree that changes under its walkers, a tree bound into itself, and
// walkers that stop, get stuck or find few permits.

#include "core/scanner/ParallelTreeWalk.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <latch>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/scanner/FastLocalFilesystemEnumerator.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/scanner/BackgroundCall.h"
#include "tests/core/scanner/ChildProcess.h"
#include "tests/core/scanner/EnumerationWalk.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::makeDirectory;
using testing::TemporaryDirectory;
using testing::WalkLog;

constexpr std::size_t kStressWalkers = 4;

WalkLog walkInParallel(const std::string& root, const EntrySettlePolicy& policy, int sharedDescriptorLimit) {
  FastLocalFilesystemEnumerator enumerator(
      ParallelTreeWalk::open(root, policy, kStressWalkers, sharedDescriptorLimit));
  return testing::walk(enumerator, policy, FilesystemPathNamespace::forRoot(root));
}

// Fan-out and depth, so that walkers meet each other's subtrees.
void makeBushyTree(const TemporaryDirectory& root, int fanOut, int depth, const std::string& below = "") {
  if (depth == 0) {
    return;
  }
  for (int index = 0; index < fanOut; ++index) {
    const std::string directory = below + "d" + std::to_string(index);
    makeDirectory(root / directory);
    root.writeFile(directory + "/f");
    root.writeFile(directory + "/g", "g");
    makeBushyTree(root, fanOut, depth - 1, directory + "/");
  }
}

TEST(ParallelTreeWalkTest, OpensFromTheRootWhatItKeptNoDescriptorFor) {
  TemporaryDirectory root;
  makeBushyTree(root, 3, 4);
  const EntrySettlePolicy policy = testing::scannerLikePolicy(testing::deviceOf(root.path()));
  const WalkLog fromParents = walkInParallel(root.path(), policy, ParallelTreeWalk::defaultSharedDescriptorLimit());
  const WalkLog fromRoot = walkInParallel(root.path(), policy, 0);
  // A few kept: some subdirectories opened as they are met, the others once walked.
  const WalkLog mixed = walkInParallel(root.path(), policy, 6);
  EXPECT_EQ(fromRoot, testing::walkOrdered(root.path(), policy));
  EXPECT_EQ(fromRoot, fromParents);
  EXPECT_EQ(fromRoot, mixed);
  EXPECT_EQ(fromRoot.completions.size(), 3U + 9U + 27U + 81U);
  testing::expectSubtreeOrder(fromRoot);
}

TEST(ParallelTreeWalkTest, KeepsAQuarterOfTheOpenFileLimitForLaterBetweenBounds) {
  const struct {
    std::uint64_t openFileLimit;
    int kept;
  } cases[] = {{0, 256}, {1024, 256}, {4000, 1000}, {20000, 4096}, {std::numeric_limits<std::uint64_t>::max(), 4096}};
  for (const auto& example : cases) {
    EXPECT_EQ(ParallelTreeWalk::sharedDescriptorLimitFor(example.openFileLimit), example.kept) << example.openFileLimit;
  }
}

// Folders renamed, removed, made and swapped for links while the walkers read them: every walk
// ends once with `finished`, completes nothing twice and keeps the order the consumer relies on.
TEST(ParallelTreeWalkTest, ATreeChangingUnderItsWalkersStillEndsInOrder) {
  TemporaryDirectory root;
  makeBushyTree(root, 4, 3);
  const EntrySettlePolicy policy = testing::scannerLikePolicy(testing::deviceOf(root.path()));

  std::atomic<bool> done{false};
  std::thread mutator([&] {
    for (unsigned round = 0; !done.load(); ++round) {
      const std::string top = root / ("d" + std::to_string(round % 4));
      const std::string inner = top + "/d" + std::to_string(round % 3);
      rename(inner.c_str(), (root / "moved").c_str());
      mkdir(inner.c_str(), 0755);
      rmdir(inner.c_str());
      symlink("..", inner.c_str());
      unlink(inner.c_str());
      rename((root / "moved").c_str(), inner.c_str());
      unlink((top + "/f").c_str());
      close(creat((top + "/f").c_str(), 0644));
    }
  });
  for (int pass = 0; pass < 20; ++pass) {
    const WalkLog log = walkInParallel(root.path(), policy, pass % 2 == 0 ? 256 : 0);
    EXPECT_EQ(log.terminalStepIndex, 6U) << "pass " << pass;
    testing::expectSubtreeOrder(log);
  }
  done = true;
  mutator.join();
}

// Bind mounts of ancestors below themselves, one and three levels down, among siblings listed on
// other walkers: each is reported where it is met again and nothing else is, as the walk on one
// thread reports them.
TEST(ParallelTreeWalkTest, ReportsEachDirectoryMetAgainBelowItselfAsOneWalkerDoes) {
  if (const auto root = testing::childArgument()) {
    testing::enterPrivateMountNamespace();
    for (const auto& [target, mountPoint] : {std::pair{"/d1", "/d1/d0/loop"}, std::pair{"", "/d2/d1/d0/loop"}}) {
      if (mount((*root + target).c_str(), (*root + mountPoint).c_str(), nullptr, MS_BIND, nullptr) != 0) {
        testing::childCannotSetUp("could not bind-mount the tree into itself");
      }
    }
    const EntrySettlePolicy policy = testing::scannerLikePolicy(testing::deviceOf(*root));
    const WalkLog log = walkInParallel(*root, policy, ParallelTreeWalk::defaultSharedDescriptorLimit());
    const std::unique_ptr<FastLocalFilesystemEnumerator> oneWalker = FastLocalFilesystemEnumerator::open(*root, policy);
    EXPECT_EQ(log, testing::walk(*oneWalker, policy, FilesystemPathNamespace::forRoot(*root)));
    std::set<std::string> reported;
    for (const testing::IssueRecord& issue : log.issues) {
      EXPECT_EQ(issue.errorNumber, ELOOP) << issue.path;
      reported.insert(issue.path);
    }
    EXPECT_EQ(reported, (std::set<std::string>{*root + "/d1/d0/loop", *root + "/d2/d1/d0/loop"}));
    testing::finishChild();
  }
  TemporaryDirectory root;
  makeBushyTree(root, 3, 3);
  makeDirectory(root / "d1/d0/loop");
  makeDirectory(root / "d2/d1/d0/loop");
  testing::expectChildPassed(testing::runCurrentTestInChild(root.path()));
}

// Descriptors the process holds open on `root` or anything below it.
std::size_t descriptorsOpenBelow(const std::string& root) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    count += !error && (target == root || target.starts_with(root + "/")) ? 1 : 0;
  }
  return count;
}

void makeManyFolders(const TemporaryDirectory& root) {
  for (int folder = 0; folder < 16; ++folder) {
    const std::string name = "d" + std::to_string(folder);
    makeDirectory(root / name);
    for (int file = 0; file < 200; ++file) {
      root.writeFile(name + "/f" + std::to_string(file));
    }
  }
}

class ParallelEnumeratorLifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baselinePermits_ = permitsInUse();
    makeManyFolders(root_);
  }
  void TearDown() override {
    waitUntil([this] { return permitsInUse() <= baselinePermits_; });
  }
  std::unique_ptr<FastLocalFilesystemEnumerator> open(const EntrySettlePolicy& policy) {
    return FastLocalFilesystemEnumerator::open(root_.path(), policy, clock_,
                                               FastLocalFilesystemEnumerator::defaultReadTimeoutSeconds,
                                               kStressWalkers);
  }
  EntrySettlePolicy scannerPolicy() const { return testing::scannerLikePolicy(testing::deviceOf(root_.path())); }

  TemporaryDirectory root_;
  ManualClock clock_;
  std::size_t baselinePermits_ = 0;
};

// Walkers far ahead of the caller, waiting for room or for work, all stop, close every folder they
// or the folders waiting for them held open, and give their permits back, whether the caller stops
// or goes.
TEST_F(ParallelEnumeratorLifeTest, StoppedOrReleasedMidWalkEveryWalkerStopsAndClosesUp) {
  // Folders among the files, so that a walker stopped while it waits for room holds some open.
  for (int folder = 0; folder < 16; ++folder) {
    for (int below = 0; below < 30; ++below) {
      makeDirectory(root_ / ("d" + std::to_string(folder) + "/s" + std::to_string(below)));
    }
  }
  for (const bool released : {false, true}) {
    auto enumerator = open(scannerPolicy());
    std::stop_source stop;
    EXPECT_TRUE(std::holds_alternative<FilesystemEnumerationEntry>(enumerator->next(stop.get_token())));
    if (released) {
      enumerator.reset();
    } else {
      stop.request_stop();
    }
    waitUntil([this] { return permitsInUse() <= baselinePermits_; });
    EXPECT_EQ(descriptorsOpenBelow(root_.path()), 0U) << (released ? "released" : "stopped");
  }
}

TEST_F(ParallelEnumeratorLifeTest, WithOnePermitFreeOneWalkerWalksItAll) {
  std::vector<BlockingWorkExecutor::Permit> taken;
  while (auto permit = BlockingWorkExecutor::shared().tryAcquire()) {
    taken.push_back(std::move(*permit));
  }
  const EntrySettlePolicy policy = scannerPolicy();
  auto enumerator = open(policy);
  EXPECT_EQ(testing::describeStep(enumerator->next({})), "workerBudgetExhausted");
  taken.pop_back();
  const WalkLog log = testing::walk(*enumerator, policy, FilesystemPathNamespace::forRoot(root_.path()));
  EXPECT_EQ(log.terminalStepIndex, 6U);
  EXPECT_EQ(log.entries.size(), 16U * 201U);
}

// One walker stuck in a hung volume while the others finish their folders: once no walker has
// got through an item for the read timeout, the root times out; the stuck walker keeps its permit
// until it returns.
TEST_F(ParallelEnumeratorLifeTest, AStuckWalkerTimesOutTheRootOnceNoneGetsOn) {
  std::latch release{1};
  std::atomic<bool> stuckOnce{false};
  std::atomic<int> otherFilesSettled{0};
  const EntrySettlePolicy scanner = scannerPolicy();
  auto enumerator = open([&](std::string_view path, const struct stat& statBuffer) {
    if (path == root_ / "d3/f7" && !stuckOnce.exchange(true)) {
      release.wait();
    }
    const std::string_view inTree = path.substr(std::min(path.size(), root_.path().size()));
    otherFilesSettled += inTree.find("/f") != std::string_view::npos && !inTree.starts_with("/d3/") ? 1 : 0;
    return scanner(path, statBuffer);
  });
  BackgroundCall<OrderedFilesystemEnumerationStep> call([&](std::stop_token stop) {
    for (;;) {
      OrderedFilesystemEnumerationStep step = enumerator->next(stop);
      if (!std::holds_alternative<FilesystemEnumerationEntry>(step) &&
          !std::holds_alternative<FilesystemDirectoryCompletionCandidate>(step)) {
        return step;
      }
    }
  });
  // Once the other walkers are through their folders, at most a last item or two gets noted: the
  // wait's looks then see nothing new, and time passes from look to look until the read timeout.
  waitUntil([&] { return stuckOnce.load() && otherFilesSettled.load() == 15 * 200; });
  ASSERT_FALSE(HasFatalFailure());
  while (!call.hasReturned()) {
    waitUntil([&] { return call.hasReturned() || clock_.pendingTaskCount() > 0; });
    ASSERT_FALSE(HasFatalFailure());
    clock_.advanceUntilIdle();
  }
  EXPECT_EQ(testing::describeStep(call.get()), "timedOut " + root_.path() + " root");
  enumerator.reset();
  EXPECT_GE(permitsInUse(), baselinePermits_ + 1);
  release.count_down();
  // The stuck walker still uses this test's policy until it closes up.
  waitUntil([this] { return permitsInUse() <= baselinePermits_; });
}

}  // namespace
}  // namespace quorrel
