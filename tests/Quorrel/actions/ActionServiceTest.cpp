/*
 * Tests the action service against real files in a temporary folder, with fakes in place of the
 * file manager, clock, free space and access grants. A request takes an access lease, passes the
 * checks in a fixed order, acts and gives the lease back; the tests follow this both through the
 * direct call and through the queued one that replies on another queue. The fakes write what they
 * see into one shared record, which the tests read and also use to script the next answers.
 * Further tests cover a call that hangs past its deadline and the estimate of reclaimed space.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/access/SecurityScopeAccessController.h"
#include "Quorrel/actions/ActionService.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/Semaphore.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::FakeResourceAPI;
using testing::TemporaryDirectory;
using RequestKind = ActionRequestKind;

// What the fakes of one service saw.
struct ServiceRecord {
  // Taken by the fakes when they append to the two lists, since queued requests don't run on the
  // test's own thread.
  std::mutex mutex;
  std::vector<std::string> revealed;
  std::vector<bool> activity;
  bool readOnly = false;
  // Empty stands for a volume whose free space can't be read.
  std::optional<std::int64_t> capacity;
  // Stands still until a test moves it, so timestamps can be compared exactly.
  Timestamp now{std::chrono::seconds(1'000)};
};

// Data/{file, inlink -> file, outlink -> Data2, dangling -> gone, sub/}, Data2/x beside it.
class ActionServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::makeDirectory(scratch / "Data");
    testing::makeDirectory(scratch / "Data/sub");
    testing::makeDirectory(scratch / "Data2");
    scratch.writeFile("Data/file", "file");
    scratch.writeFile("Data2/x", "x");
    ASSERT_EQ(symlink((scratch / "Data/file").c_str(), (scratch / "Data/inlink").c_str()), 0);
    ASSERT_EQ(symlink((scratch / "Data2").c_str(), (scratch / "Data/outlink").c_str()), 0);
    // The target is never created, so the link itself exists while following it finds nothing.
    ASSERT_EQ(symlink((scratch / "gone").c_str(), (scratch / "Data/dangling").c_str()), 0);
  }

  std::string root() const { return scratch / "Data"; }

  ActionService::Providers providers() {
    ActionService::Providers fakes;
    // Each fake holds its own shared pointer to the record instead of pointing at the fixture, so
    // a call that outlives its test still has a valid record to write to.
    fakes.reveal = [record = record_](const std::string& path) {
      const std::lock_guard lock(record->mutex);
      record->revealed.push_back(path);
    };
    fakes.safeMode = [record = record_] { return record->readOnly; };
    fakes.capacity = [record = record_](const std::string&) { return record->capacity; };
    fakes.updateActivity = [record = record_](bool inProgress) {
      const std::lock_guard lock(record->mutex);
      record->activity.push_back(inProgress);
    };
    fakes.now = [record = record_] { return record->now; };
    return fakes;
  }

  std::shared_ptr<OperationAccessContext> grantedContext() {
    return std::make_shared<OperationAccessContext>(OperationAccessContext::SecurityScoped{
        controller_, AuthorizedRoot({"resource:data"}, root(), "Data", "data-identity")});
  }

  // An empty rootPath makes a service that isn't tied to a folder.
  std::shared_ptr<ActionService> service(std::optional<std::string> rootPath) {
    return ActionService::make(providers(), std::move(rootPath), grantedContext());
  }

  // Counts the calls recorded by the fake access API that begin with the given word. Comparing the
  // counts for start and stop shows whether every lease was given back.
  long leaseCalls(const std::string& call) const {
    const auto calls = fake_.calls();
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& line) { return line.starts_with(call); });
  }

  // Every fixture item, by the bytes its lstat shows: a refused action changes none of them.
  std::vector<std::uint64_t> fixtureInodes() const {
    std::vector<std::uint64_t> inodes;
    for (const char* name : {"Data/file", "Data/inlink", "Data/outlink", "Data/dangling", "Data/sub", "Data2/x"}) {
      // An item without a stat record counts as 0, so a removed item changes the list, and so does
      // one replaced under another inode.
      const auto record = statPath(scratch / name);
      inodes.push_back(record ? record->inode : 0);
    }
    return inodes;
  }

  TemporaryDirectory scratch;
  std::shared_ptr<ServiceRecord> record_ = std::make_shared<ServiceRecord>();
  // Declared before the controller, which is built from its api().
  FakeResourceAPI fake_;
  std::shared_ptr<SecurityScopeAccessController> controller_ =
      std::make_shared<SecurityScopeAccessController>(fake_.api());
};

ActionRequest requestFor(RequestKind kind, std::string target) {
  ActionRequest request;
  request.kind = kind;
  request.target = std::move(target);
  return request;
}

// Several rows break two rules at once, and the expected error shows which is tested first.
// Data2/missing both lies outside the root and doesn't exist, and it must be reported as missing.
TEST_F(ActionServiceTest, ChecksAccessThenReadOnlyModeThenExistenceThenContainment) {
  struct Case {
    const char* what;
    RequestKind kind;
    std::string target;
    bool readOnly;
    std::optional<ActionError> error;  // none: revealed
  };
  const std::string data = root();
  const std::string sibling = scratch / "Data2/x";
  // Appending a char keeps the NUL inside the string. Read as a C string the path would end at
  // Data/file, which exists, so the wrong item would be revealed if the NUL weren't noticed.
  const std::string withNul = data + "/file" + '\0' + "x";
  const std::vector<Case> cases{
      {"Read-Only Mode comes before existence", RequestKind::delete_, data + "/missing", true,
       ActionError::of(ActionErrorCode::safeModeEnabled)},
      {"Read-Only Mode allows reveal", RequestKind::reveal, data + "/file", true, std::nullopt},
      {"a vanished target before the root test", RequestKind::moveToTrash, scratch / "Data2/missing", false,
       ActionError::targetMissing(scratch / "Data2/missing")},
      {"a name holding NUL names nothing", RequestKind::reveal, withNul, false, ActionError::targetMissing(withNul)},
      {"a dangling link is missing", RequestKind::delete_, data + "/dangling", false,
       ActionError::targetMissing(data + "/dangling")},
      {"the root may be revealed", RequestKind::reveal, data, false, std::nullopt},
      {"but not trashed", RequestKind::moveToTrash, data, false, ActionError::targetIsScanRoot(data, data)},
      {"nor deleted through a trailing slash", RequestKind::delete_, data + "/", false,
       ActionError::targetIsScanRoot(data + "/", data)},
      {"a sibling whose name extends the root's", RequestKind::delete_, sibling, false,
       ActionError::pathOutsideRoot(sibling, data)},
      {"an inside link pointing out, even for reveal", RequestKind::reveal, data + "/outlink/x", false,
       ActionError::pathOutsideRoot(data + "/outlink/x", data)},
      {"an inside link pointing inside", RequestKind::reveal, data + "/inlink", false, std::nullopt},
  };
  const auto before = fixtureInodes();
  for (const Case& testCase : cases) {
    record_->readOnly = testCase.readOnly;
    // The record is shared by all rows, so what an earlier row revealed has to go first.
    record_->revealed.clear();
    // Each row gets a new service with its own context, so the leases can be counted per request.
    const auto result = service(root())->performIsolated(requestFor(testCase.kind, testCase.target));
    if (testCase.error) {
      ASSERT_FALSE(result.has_value()) << testCase.what;
      EXPECT_EQ(result.error(), *testCase.error) << testCase.what;
      EXPECT_TRUE(record_->revealed.empty()) << testCase.what;
    } else {
      ASSERT_TRUE(result.has_value()) << testCase.what << ": " << result.error().errorDescription();
      EXPECT_EQ(*result, ActionOutcome{ActionOutcome::Revealed{testCase.target}}) << testCase.what;
      // The path arrives as it was requested: for Data/inlink the file manager is given the link,
      // not the file it points to.
      EXPECT_EQ(record_->revealed, std::vector<std::string>{testCase.target}) << testCase.what;
    }
    EXPECT_EQ(leaseCalls("start"), leaseCalls("stop")) << testCase.what;
  }
  // Refused requests count too: the 11 rows make 11 starts, because the lease is taken before the
  // other checks.
  EXPECT_EQ(leaseCalls("start"), static_cast<long>(cases.size())) << "one lease per action";
  EXPECT_EQ(fixtureInodes(), before);
}

TEST_F(ActionServiceTest, WithoutALeaseNothingRunsNotEvenAReveal) {
  // This context is invalid from the outset, unlike the second half of the test, where a valid
  // grant is turned down when the lease is started.
  const auto denied = ActionService::make(providers(), root(),
                                          OperationAccessContext::invalidated(FilesystemAccessError::unavailable));
  // Reveal is included although it changes nothing: it is exempt from read-only mode but not from
  // the need for access.
  for (const RequestKind kind : {RequestKind::reveal, RequestKind::delete_}) {
    const auto result = denied->performIsolated(requestFor(kind, root() + "/file"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ActionError::of(ActionErrorCode::operationAccessUnavailable));
  }
  EXPECT_TRUE(record_->revealed.empty());

  // A grant the system refuses: the lease cannot be had, and nothing is left started.
  fake_.items().refusedURLs.insert(root());
  const auto refused = service(root())->performIsolated(requestFor(RequestKind::reveal, root() + "/file"));
  EXPECT_EQ(refused.error().code, ActionErrorCode::operationAccessUnavailable);
  // A start that was refused must not be followed by a stop, since there is nothing to balance.
  EXPECT_EQ(leaseCalls("stop"), 0);
}

TEST_F(ActionServiceTest, WithoutARootThereIsNoContainmentTest) {
  const auto unrooted = service(std::nullopt);
  EXPECT_TRUE(unrooted->performIsolated(requestFor(RequestKind::reveal, scratch / "Data2/x")).has_value());
  // outlink/x resolves into Data2, which the same check refuses when the service has a root.
  EXPECT_TRUE(unrooted->validateTargetWithinRoot(scratch / "Data/outlink/x", false).has_value());
}

TEST_F(ActionServiceTest, AcceptsARootConfiguredWithATrailingSlash) {
  const auto slashed = service(root() + "/");
  EXPECT_TRUE(slashed->validateTargetWithinRoot(root() + "/sub", false).has_value());
  // The second argument says whether the root itself is acceptable. With false the root is refused
  // even though the configured spelling ends in a slash and the target's doesn't.
  EXPECT_EQ(slashed->validateTargetWithinRoot(root(), false).error(),
            ActionError::targetIsScanRoot(root(), root() + "/"));
  EXPECT_TRUE(slashed->validateTargetWithinRoot(root(), true).has_value());
  EXPECT_EQ(slashed->validateTargetWithinRoot(scratch / "Data2/x", false).error(),
            ActionError::pathOutsideRoot(scratch / "Data2/x", root() + "/"))
      << "the root is reported exactly as configured";
}

// The two requests are handed over without waiting, and the replies are collected by draining the
// queue here. The 30 seconds are only an upper limit, as draining ends once both results are in.
TEST_F(ActionServiceTest, PerformRepliesOnTheCallersQueueAndReportsActivityAroundChangesOnly) {
  MainQueue replies;
  const auto actions = service(root());
  std::vector<ActionService::Result> results;
  actions->perform(requestFor(RequestKind::reveal, root() + "/file"), replies,
                   [&](ActionService::Result result) { results.push_back(std::move(result)); });
  actions->perform(requestFor(RequestKind::delete_, root() + "/missing"), replies,
                   [&](ActionService::Result result) { results.push_back(std::move(result)); });
  ASSERT_TRUE(replies.drainUntil([&] { return results.size() == 2; }, std::chrono::seconds(30)));

  EXPECT_TRUE(results[0].has_value()) << "requests run in the order they came";
  EXPECT_EQ(results[1].error(), ActionError::targetMissing(root() + "/missing"));
  const std::lock_guard lock(record_->mutex);
  // The deletion failed because its target is missing, yet both notices came: the end is reported
  // for a failed change as well, so an activity display doesn't stay on.
  EXPECT_EQ(record_->activity, (std::vector<bool>{true, false})) << "told around the deletion, not the reveal";
}

TEST_F(ActionServiceTest, AHungCallIsGivenUpWhileTheQueueGoesOnServingAndChangesNothingWhenItReturns) {
  // Kept past the test, as the abandoned call's broker may be.
  static const auto clock = std::make_shared<ManualClock>();
  // The three semaphores mark the stages: the capacity call has been reached, it may return, and
  // the abandoned deletion has finished.
  Semaphore entered;
  Semaphore release;
  Semaphore bodyEnded;
  ActionService::Providers hanging = providers();
  // Stands in for a system call that doesn't come back. It refers to locals of this test, so the
  // test has to wait for bodyEnded before it may return.
  hanging.capacity = [&](const std::string&) {
    entered.signal();
    EXPECT_TRUE(release.waitFor(std::chrono::seconds(30))) << "the test releases the hung call";
    return std::optional<std::int64_t>(1'000);
  };
  // The notice with false marks the end of the deletion's body, which is otherwise invisible
  // because its reply was already given as a timeout.
  hanging.updateActivity = [&](bool inProgress) {
    if (!inProgress) {
      bodyEnded.signal();
    }
  };
  const auto actions = ActionService::make(hanging, root(), grantedContext(), *clock);
  MainQueue replies;
  std::vector<ActionService::Result> results;
  const auto keep = [&](ActionService::Result result) { results.push_back(std::move(result)); };

  actions->perform(requestFor(RequestKind::delete_, root() + "/file"), replies, keep);
  ASSERT_TRUE(entered.waitFor(std::chrono::seconds(10))) << "the deletion reads the capacity";
  // Queued behind the hung deletion, so it can be served only if the queue moves past that call.
  actions->perform(requestFor(RequestKind::reveal, root() + "/file"), replies, keep);
  // Time is moved by hand, so the deadline passes at once instead of being waited out. This comes
  // after the wait for entered, when the capacity call is known to be hanging.
  clock->advance(std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(ActionService::callDeadlineSeconds)));
  ASSERT_TRUE(replies.drainUntil([&] { return results.size() == 2; }, std::chrono::seconds(10)))
      << "both answered while the capacity call still hangs";
  ASSERT_FALSE(results[0].has_value());
  // The replies keep the order of the requests: first the deletion as timed out, then the reveal
  // as done.
  EXPECT_EQ(results[0].error(), ActionError::of(ActionErrorCode::timedOut));
  EXPECT_EQ(results[0].error().codeText(), "timed_out");
  ASSERT_TRUE(results[1].has_value()) << results[1].error().errorDescription();
  EXPECT_EQ(record_->revealed, std::vector<std::string>{root() + "/file"});

  // Only now does the old call return, with a capacity that looks good. The deletion must notice
  // that it was given up and leave the file alone.
  release.signal();
  ASSERT_TRUE(bodyEnded.waitFor(std::chrono::seconds(10))) << "the abandoned deletion ends once its call returns";
  EXPECT_TRUE(statPath(root() + "/file")) << "and deletes nothing then";
  // By now the abandoned deletion has given its lease back too, so the counts match again.
  EXPECT_EQ(leaseCalls("start"), leaseCalls("stop"));
}

TEST_F(ActionServiceTest, ReclaimEstimateComesFromTheCapacityObservedAroundTheMutation) {
  const auto actions = service(root());
  record_->capacity = std::nullopt;
  EXPECT_EQ(actions->captureCapacitySample(root()), std::nullopt);
  // Without a sample from before the change there is nothing to compare with, and the reason given
  // says so.
  EXPECT_EQ(actions->reclaimEstimateAfterMutation(std::nullopt, root()),
            ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::capacitySampleUnavailable));

  record_->capacity = 1'000;
  const auto sample = actions->captureCapacitySample(root());
  ASSERT_TRUE(sample);
  EXPECT_EQ(*sample, (ActionService::CapacitySample{1'000, record_->now}));

  // Five seconds pass and the free space grows from 1'000 to 5'000. Different times for the two
  // readings let the comparison catch an estimate that mixes them up.
  const Timestamp later = record_->now + std::chrono::seconds(5);
  record_->now = later;
  record_->capacity = 5'000;
  // The expected value is built from the same two readings and times, so the estimate has to carry
  // its evidence along with the amounts.
  const auto observed = ObservedCapacityChange::make(
      1'000, 5'000, {ReclaimEvidence::Source::filesystemAvailableCapacity, sample->observedAt},
      {ReclaimEvidence::Source::filesystemAvailableCapacity, later});
  EXPECT_EQ(actions->reclaimEstimateAfterMutation(sample, root()), ReclaimEstimate{*observed});

  // Here the earlier sample is good and only the later reading fails, which gives a different
  // reason from a missing sample. A negative capacity counts as no reading at all.
  for (const std::optional<std::int64_t> unobserved : {std::optional<std::int64_t>(), std::optional<std::int64_t>(-1)}) {
    record_->capacity = unobserved;
    EXPECT_EQ(actions->reclaimEstimateAfterMutation(sample, root()),
              ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::capacityNotObserved));
  }
}

}  // namespace
}  // namespace quorrel
