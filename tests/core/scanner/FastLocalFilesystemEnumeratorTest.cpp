#include "core/scanner/FastLocalFilesystemEnumerator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/scanner/DirectoryWorkerPermitPool.h"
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
using testing::TemporaryDirectory;
using Steps = std::vector<std::string>;

std::int64_t permitsInUse() { return DirectoryWorkerPermitPool::shared().activeWorkerCount(); }

// Waits for work that finishes on another thread without telling anyone (an abandoned call, a
// close after release); fails rather than hangs.
void waitUntil(const std::function<bool()>& condition) {
  const auto giveUpAt = std::chrono::steady_clock::now() + 30s;
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUpAt) << "the awaited work never finished";
    std::this_thread::yield();
  }
}

// A walk whose first page is stuck in the settle policy, like an fts call into a hung volume,
// asked for on a thread of its own.
struct StuckWalk {
  StuckWalk(const std::string& root, std::shared_ptr<ScanIOBroker> broker)
      : enumerator(FastLocalFilesystemEnumerator::open(root, std::move(broker),
                                                       [this](std::string_view, const struct stat&) {
                                                         started.count_down();
                                                         release.wait();
                                                         return EntrySettlement{false, true, std::nullopt};
                                                       })),
        call([this](std::stop_token stop) { return enumerator->next(stop); }) {
    started.wait();
  }

  std::latch started{1};
  std::latch release{1};
  std::unique_ptr<FastLocalFilesystemEnumerator> enumerator;
  BackgroundCall<OrderedFilesystemEnumerationStep> call;  // last: started once the rest exists
};

// Keeps a broker busy with a call of its own until released.
class BrokerOccupant {
 public:
  explicit BrokerOccupant(ScanIOBroker& broker)
      : call_([this, &broker](std::stop_token stop) {
          return broker
              .perform(stop,
                       [this](const ScanIOControl&) {
                         started_.count_down();
                         release_.wait();
                       })
              .outcome();
        }) {
    started_.wait();
  }

  ScanIOOutcome release() {
    release_.count_down();
    return call_.get();
  }

 private:
  std::latch started_{1};
  std::latch release_{1};
  BackgroundCall<ScanIOOutcome> call_;  // last: started once the latches exist
};

class FastLocalFilesystemEnumeratorTest : public ::testing::Test {
 protected:
  void SetUp() override { baselinePermits_ = permitsInUse(); }
  // Abandoned pages and closes after a release finish on their own; the broker, and the clock it
  // uses, must outlive them.
  void TearDown() override {
    waitUntil([this] { return broker_.use_count() == 1 && permitsInUse() == baselinePermits_; });
  }

  std::unique_ptr<FastLocalFilesystemEnumerator> open(const EntrySettlePolicy& policy) {
    auto enumerator = FastLocalFilesystemEnumerator::open(root_.path(), broker_, policy);
    EXPECT_NE(enumerator, nullptr);
    return enumerator;
  }
  EntrySettlePolicy scannerPolicy() const { return testing::scannerLikePolicy(testing::deviceOf(root_.path())); }
  testing::WalkLog walkRoot(const EntrySettlePolicy& policy) {
    auto enumerator = open(policy);
    return testing::walk(*enumerator, policy, FilesystemPathNamespace::forRoot(root_.path()));
  }

  TemporaryDirectory root_;
  ManualClock clock_;
  std::shared_ptr<ScanIOBroker> broker_ = std::make_shared<ScanIOBroker>(ScanIOPolicy::local(), clock_);
  std::int64_t baselinePermits_ = 0;
};

TEST_F(FastLocalFilesystemEnumeratorTest, CompletesADirectoryAfterItsWholeSubtree) {
  ASSERT_EQ(mkdir((root_ / "d").c_str(), 0755), 0);
  root_.writeFile("d/one");
  root_.writeFile("d/two");
  ASSERT_EQ(mkdir((root_ / "d/empty").c_str(), 0755), 0);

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
  ASSERT_EQ(mkdir((root_ / "held").c_str(), 0755), 0);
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
  ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
  const std::string missing = root_ / "missing";
  const struct {
    std::string root;
    Steps expected;
  } cases[] = {
      {empty, {"finished", "finished"}},  // the root itself is never an entry nor completed
      {file, {"finished", "finished"}},
      {missing, {"issue " + missing + " " + std::to_string(ENOENT), "finished", "finished"}},
  };
  for (const auto& [root, expected] : cases) {
    auto enumerator = FastLocalFilesystemEnumerator::open(root, broker_, scannerPolicy());
    ASSERT_NE(enumerator, nullptr) << root;
    Steps steps;
    for (std::size_t index = 0; index < expected.size(); ++index) {
      steps.push_back(describeStep(enumerator->next({})));
    }
    EXPECT_EQ(steps, expected) << root;
  }
  EXPECT_EQ(FastLocalFilesystemEnumerator::open("", broker_, scannerPolicy()), nullptr);
  EXPECT_EQ(FastLocalFilesystemEnumerator::open(std::string("/tmp\0x", 6), broker_, scannerPolicy()), nullptr);
}

TEST_F(FastLocalFilesystemEnumeratorTest, AnUnreadableDirectoryIsHandedOutTwiceThenCompletedThenReported) {
  if (const auto root = testing::childArgument()) {
    testing::becomeUnprivileged();
    const std::string locked = *root + "/locked";
    const auto policy = testing::scannerLikePolicy(testing::deviceOf(*root));
    auto enumerator = FastLocalFilesystemEnumerator::open(*root, std::make_shared<ScanIOBroker>(ScanIOPolicy::local()),
                                                          policy);
    EXPECT_EQ(describeSteps(testing::walk(*enumerator, policy, FilesystemPathNamespace::forRoot(*root))),
              (Steps{"entry " + locked, "entry " + locked, "done " + locked + " 1",
                     "issue " + locked + " " + std::to_string(EACCES), "finished"}));
    testing::finishChild();
  }
  ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root_ / "locked").c_str(), 0), 0);
  testing::expectChildPassed(testing::runCurrentTestInChild(root_.path()));
  chmod((root_ / "locked").c_str(), 0755);
}

TEST_F(FastLocalFilesystemEnumeratorTest, ALongPageKeepsItsDeadlineAliveEntryByEntry) {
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

TEST_F(FastLocalFilesystemEnumeratorTest, APageOverItsDeadlineTimesOutTheRootAndClosesWhenItReturns) {
  root_.writeFile("stuck");
  StuckWalk walk(root_.path(), broker_);
  clock_.advance(10s + 1ms);
  EXPECT_EQ(describeStep(walk.call.get()), "timedOut " + root_.path() + " root");

  // Released while its page is still blocked: the close waits for that page, which stops at once.
  walk.enumerator.reset();
  walk.release.count_down();
  waitUntil([this] { return broker_.use_count() == 1; });
}

TEST_F(FastLocalFilesystemEnumeratorTest, ACancelledPageIsCancelled) {
  root_.writeFile("stuck");
  StuckWalk walk(root_.path(), broker_);
  walk.call.cancel();
  EXPECT_EQ(describeStep(walk.call.get()), "cancelled");
  walk.release.count_down();
}

TEST_F(FastLocalFilesystemEnumeratorTest, ABusyBrokerRefusesThePage) {
  root_.writeFile("file");
  auto enumerator = open(scannerPolicy());
  BrokerOccupant occupant(*broker_);
  EXPECT_EQ(describeStep(enumerator->next({})), "workerBudgetExhausted");
  EXPECT_EQ(occupant.release(), ScanIOOutcome::value);
  EXPECT_EQ(describeStep(enumerator->next({})), "entry " + root_ / "file");
}

TEST_F(FastLocalFilesystemEnumeratorTest, ReleasedMidWalkItClosesThroughTheBroker) {
  for (int index = 0; index < 600; ++index) {
    root_.writeFile("f" + std::to_string(index));
  }
  auto enumerator = open(scannerPolicy());
  EXPECT_TRUE(std::holds_alternative<FilesystemEnumerationEntry>(enumerator->next({})));

  // While the broker is busy the close is refused and tried again, holding the broker meanwhile.
  BrokerOccupant occupant(*broker_);
  enumerator.reset();
  EXPECT_EQ(broker_.use_count(), 2);
  EXPECT_EQ(occupant.release(), ScanIOOutcome::value);
  waitUntil([this] { return broker_.use_count() == 1; });

  // After the walk there is nothing left to close.
  enumerator = open(scannerPolicy());
  while (!std::holds_alternative<EnumerationFinished>(enumerator->next({}))) {
  }
  enumerator.reset();
  EXPECT_EQ(broker_.use_count(), 1);
}

TEST_F(FastLocalFilesystemEnumeratorTest, DescendingWithoutTrackingIsAProgrammingError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_EQ(mkdir((root_ / "d").c_str(), 0755), 0);
  const auto contractBreaking = [](std::string_view, const struct stat& statBuffer) {
    return EntrySettlement{true, false, HardlinkID::fromStat(statBuffer)};
  };
  EXPECT_DEATH(walkRoot(contractBreaking), "descended without tracking");
}

}  // namespace
}  // namespace quorrel
