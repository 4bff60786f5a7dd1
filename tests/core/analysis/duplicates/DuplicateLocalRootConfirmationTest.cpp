/*
 * Runs the duplicate analysis on a fake in-memory disk behind a locality check supplied by the
 * test, and compares what each check decides with the outcome reported for that root. Disk, check,
 * clock and stop token all go through confirmAndRun, so a test changes just the part it is about:
 * a refusing check, one that hangs, no free worker, or a run already stopped. The last test asks
 * the real file system instead. BlockingWorkExecutor::shared() outlives a single test, so permits
 * taken from it must be given back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/analysis/duplicates/DuplicateTestSupport.h"
#include "tests/core/analysis/duplicates/FakeDuplicateDisk.h"

namespace quorrel {
namespace {

using testing::FakeDuplicateDisk;
using Status = DuplicateAnalysisRootStatus;

// Two roots, each holding one pair of copies.
FakeDuplicateDisk twoRootsWithCopies() {
  FakeDuplicateDisk disk;
  // The loop variable is a std::string, so root + "/a" joins strings where two plain literals
  // could not. All four files get the same content but inodes of their own, which makes them
  // copies and not hard links.
  for (const std::string root : {"/first", "/second"}) {
    disk.addRoot(root);
    disk.add(root + "/a", {.content = "same"});
    disk.add(root + "/b", {.content = "same"});
  }
  return disk;
}

std::vector<DuplicateAnalysisRootSnapshot> snapshotsOf(const FakeDuplicateDisk& disk,
                                                       const std::vector<std::string>& roots) {
  std::vector<DuplicateAnalysisRootSnapshot> snapshots;
  for (const std::string& root : roots) {
    snapshots.push_back({root, disk.snapshot(root)});
  }
  return snapshots;
}

std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> confirmAndRun(
    const FakeDuplicateDisk& disk, const std::vector<std::string>& roots,
    const DuplicateAnalysisCalculator::LocalFilesystemTest& isLocal, Clock& clock = Clock::system(),
    std::stop_token stop = {}) {
  // kRunning never asks to stop, so a cancelled answer has to come from the stop token.
  return DuplicateAnalysisCalculator::analyzeConfirmingLocalRoots(
      snapshotsOf(disk, roots), DuplicateAnalysisConfiguration{}, disk.readers(), nullptr, testing::kRunning,
      std::move(stop), DuplicateDigestWorkers::callerOnly(), isLocal, clock);
}

std::vector<DuplicateAnalysisRootOutcome> outcomes(std::optional<std::string_view> first,
                                                   std::optional<std::string_view> second) {
  const auto outcome = [](std::string root, std::optional<std::string_view> message) {
    return message ? DuplicateAnalysisRootOutcome{std::move(root), Status::unavailable, std::string(*message)}
                   : DuplicateAnalysisRootOutcome{std::move(root), Status::included, std::nullopt};
  };
  return {outcome("/first", first), outcome("/second", second)};
}

TEST(DuplicateLocalRootConfirmation, ReadsOnlyRootsThatArePositivelyLocal) {
  const FakeDuplicateDisk disk = twoRootsWithCopies();
  std::vector<std::string> checked;
  const auto result = confirmAndRun(disk, {"/first", "/second"}, [&](const std::string& path) {
    checked.push_back(path);
    return path == "/second";
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(checked, (std::vector<std::string>{"/first", "/second"}));
  EXPECT_EQ(result->rootOutcomes, outcomes(DuplicateAnalysisRootOutcome::nonLocalRootMessage, std::nullopt));
  // The files under /first have the same content, so had they been read too, their paths would
  // have turned up among the groups as well.
  ASSERT_EQ(result->groups.size(), 1U);
  EXPECT_EQ(result->groups[0].objects[0].paths.front(), "/second/a");

  // With no roots there is nothing to check, and the empty run still counts as complete.
  checked.clear();
  const auto noRoots = confirmAndRun(disk, {}, [&](const std::string& path) {
    checked.push_back(path);
    return true;
  });
  ASSERT_TRUE(noRoots.has_value());
  EXPECT_TRUE(checked.empty());
  EXPECT_TRUE(noRoots->coverage.isComplete);
}

TEST(DuplicateLocalRootConfirmation, SkipsARootWhoseCheckOutlivesTheDeadline) {
  const FakeDuplicateDisk disk = twoRootsWithCopies();
  ManualClock clock;
  // The first root's check hangs until the test lets it return, long after its deadline.
  auto entered = std::make_shared<std::promise<void>>();
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  // Captures by value, because the check of /first is still blocked when confirmAndRun returns and
  // must own what it uses. A promise can be set once only, so a second check of /first would
  // throw.
  const auto isLocal = [entered, released](const std::string& path) {
    if (path == "/first") {
      entered->set_value();
      released.wait();
    }
    return true;
  };
  auto run = std::async(std::launch::async, [&] { return confirmAndRun(disk, {"/first", "/second"}, isLocal, clock); });
  // The clock moves only once the check of /first is under way. run.get() must then return while
  // that check still waits, because release is set afterwards; a run that waited for its check
  // would hang here.
  entered->get_future().wait();
  clock.advance(std::chrono::seconds(10));
  const auto result = run.get();
  release->set_value();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->rootOutcomes, outcomes(DuplicateAnalysisRootOutcome::localCheckTimedOutMessage, std::nullopt));
}

TEST(DuplicateLocalRootConfirmation, SkipsEveryRootWhileNoWorkerIsFree) {
  const FakeDuplicateDisk disk = twoRootsWithCopies();
  // The executor is the process's: a worker that an earlier test in this process started may hand
  // its permit back just after the drain, so drain and try again a few times.
  std::vector<BlockingWorkExecutor::Permit> taken;
  bool checked = false;
  std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> result;
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Permits from earlier attempts stay in taken, so a retry has to catch only those handed back
    // late.
    while (auto permit = BlockingWorkExecutor::shared().tryAcquire()) {
      taken.push_back(std::move(*permit));
    }
    checked = false;
    // The assignment yields true, so a check that does run calls the root local and leaves its
    // mark in checked.
    result = confirmAndRun(disk, {"/first", "/second"}, [&](const std::string&) { return checked = true; });
    if (!checked) break;
  }
  // Gives the permits back before the assertions, since later tests in this process need free
  // workers.
  taken.clear();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(checked);
  EXPECT_EQ(result->rootOutcomes, outcomes(DuplicateAnalysisRootOutcome::workersBusyMessage,
                                           DuplicateAnalysisRootOutcome::workersBusyMessage));
  EXPECT_TRUE(result->groups.empty());
}

TEST(DuplicateLocalRootConfirmation, AnswersCancelledWithoutCheckingOnceStopped) {
  const FakeDuplicateDisk disk = twoRootsWithCopies();
  std::stop_source stop;
  stop.request_stop();
  bool checked = false;
  EXPECT_EQ(confirmAndRun(disk, {"/first"}, [&](const std::string&) { return checked = true; }, Clock::system(),
                          stop.get_token()),
            std::unexpected(DuplicateAnalysisError::cancelled));
  EXPECT_FALSE(checked);
  EXPECT_EQ(disk.metadataReads, 0);
}

TEST(DuplicateLocalRootConfirmation, KnowsThisMachinesTemporaryFolderIsLocalAndProcIsNot) {
  EXPECT_FALSE(DuplicateAnalysisCalculator::isLocalFilesystem("/proc"));
  EXPECT_FALSE(DuplicateAnalysisCalculator::isLocalFilesystem("/no/such/path"));
  // Which file system holds the temporary folder depends on the machine, so a negative answer
  // skips the test instead of failing it.
  if (!DuplicateAnalysisCalculator::isLocalFilesystem(::testing::TempDir())) {
    GTEST_SKIP() << ::testing::TempDir() << " is on a file system not known to be local here";
  }
}

}  // namespace
}  // namespace quorrel
