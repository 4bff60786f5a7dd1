/*
 * Runs the access preflight against a scripted file system whose probes and plans can block like a
 * hung volume. check() starts a run and returns a future; the test then waits for the stall, moves
 * the manual clock or stops the caller, and reads the report through seen(). A call that was given
 * up still runs on its worker and uses the script, so the script may go only after the call is
 * released and has returned. The last test uses the real probe and plan inside a volume actor.
 */
#include "Quorrel/access/ProtectedLocationAccessPreflight.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/Semaphore.h"
#include "tests/core/volume/actor/VolumeActorTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using enum ScanAccessCheckOutcome;
using Plan = std::vector<ProtectedLocationAccessCandidate>;

// A file system the test plays: probes answer from a table, and the places listed as stalled
// (the plan too, when it stalls) block until the test lets them return, like a hung volume.
class ScriptedFileSystem {
 public:
  std::map<std::string, ScanAccessCheckOutcome> outcomes;  // accessible when absent
  std::set<std::string> stalledPlaces;
  bool planStalls = false;
  Plan plan;

  // A probe is recorded and counted before it can stall, so a blocked one shows in probed() and
  // holds up waitUntilNoCallRuns(). The lock is dropped for the stall, as stall() takes it again.
  // The outcome is looked up afterwards, so a released call answers from the table as it then
  // stands.
  ProtectedLocationAccessPreflight::Probe probe() {
    return [this](const std::string&, const std::string& path, const ScanIOControl*) {
      bool stalls = false;
      {
        std::lock_guard lock(mutex_);
        probed_.push_back(path);
        stalls = stalledPlaces.contains(path);
        callsInFlight_ += 1;
      }
      if (stalls) {
        stall();
      }
      std::lock_guard lock(mutex_);
      const auto found = outcomes.find(path);
      const ScanAccessCheckOutcome outcome = found == outcomes.end() ? accessible : found->second;
      endCallLocked();
      return outcome;
    };
  }

  ProtectedLocationAccessPreflight::PlanProvider planProvider() {
    return [this](const std::string&, const ExclusionRules&, const ScanIOControl&) {
      {
        std::lock_guard lock(mutex_);
        plansAsked_ += 1;
        callsInFlight_ += 1;
      }
      if (planStalls) {
        stall();
      }
      std::lock_guard lock(mutex_);
      // The answer is a copy, so nothing the caller receives points into the script once the call
      // is counted out.
      Plan answer = plan;
      endCallLocked();
      return answer;
    };
  }

  // Waits until a stalled call is blocked.
  void waitForStall() { stallStarted_.wait(); }
  // Lets every stalled call return, now and later.
  void release() {
    std::lock_guard lock(mutex_);
    // Never set back, so a released script cannot stall again; a test that needs another stall
    // needs another script.
    released_ = true;
    releasedChanged_.notify_all();
  }
  // Waits until every call has stopped reading this script, so that it may go: a call given up
  // at its deadline still runs on its worker after the check answered.
  void waitUntilNoCallRuns() {
    std::unique_lock lock(mutex_);
    releasedChanged_.wait(lock, [this] { return callsInFlight_ == 0; });
  }

  std::vector<std::string> probed() const {
    std::lock_guard lock(mutex_);
    return probed_;
  }
  int plansAsked() const {
    std::lock_guard lock(mutex_);
    return plansAsked_;
  }

 private:
  // The signal goes out before the wait, so waitForStall() may return a moment before the call
  // sleeps. A release() in that moment is not lost, because the wait checks released_ before it
  // sleeps.
  void stall() {
    stallStarted_.signal();
    std::unique_lock lock(mutex_);
    releasedChanged_.wait(lock, [this] { return released_; });
  }

  // Needs mutex_ held. A waiter that sees zero may destroy the script, but it cannot return before
  // the lock is free, and by then the notification is over.
  void endCallLocked() {
    callsInFlight_ -= 1;
    releasedChanged_.notify_all();
  }

  mutable std::mutex mutex_;
  // Serves two waits, for released_ and for callsInFlight_ to reach zero, hence notify_all:
  // notify_one could wake the wrong waiter.
  std::condition_variable releasedChanged_;
  bool released_ = false;
  int callsInFlight_ = 0;
  Semaphore stallStarted_;
  std::vector<std::string> probed_;
  int plansAsked_ = 0;
};

// The promise is shared with the callback because the reply may come after this function has
// returned. A second reply would make set_value throw, so a run must answer just once.
std::future<ScanAccessPreflightReport> check(ProtectedLocationAccessPreflight& preflight, const std::string& root,
                                             std::stop_token stop = {}) {
  auto answer = std::make_shared<std::promise<ScanAccessPreflightReport>>();
  auto future = answer->get_future();
  preflight.preflight(root, ExclusionRules(), std::move(stop),
                      [answer](ScanAccessPreflightReport report) { answer->set_value(std::move(report)); });
  return future;
}

// The part of an observation a test can predict; its id and times are left out.
struct Seen {
  std::string path;
  ScanAccessCheckKind kind;
  ScanAccessCheckOutcome outcome;
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::vector<Seen> seen(const ScanAccessPreflightReport& report) {
  std::vector<Seen> result;
  for (const ScanAccessCheckObservation& observation : report.observations) {
    // Equal times are allowed, since the manual clock stands still unless a test moves it.
    EXPECT_LE(observation.startedAt, observation.endedAt);
    result.push_back({observation.path, observation.kind, observation.outcome});
  }
  return result;
}

class ProtectedLocationAccessPreflightTest : public ::testing::Test {
 protected:
  ProtectedLocationAccessPreflightTest() {
    // The root is in the plan too, yet the tests expect one probe of it: it is read before the
    // plan is asked for and not again from the plan.
    files.plan = {{"/r", ScanAccessCheckKind::scanRoot},
                  {"/r/Desktop", ScanAccessCheckKind::desktop},
                  {"/r/Documents", ScanAccessCheckKind::documents},
                  {"/r/Downloads", ScanAccessCheckKind::downloads}};
  }
  // The executor is shared by the whole process, so permits are compared with the count found
  // here, not with zero.
  void SetUp() override { baselinePermits_ = permitsInUse(); }
  // The order matters: blocked calls are let go, then they leave the script, then their permits
  // come back, and last the check's thread drops its reference. Waiting for the calls before
  // releasing them would hang.
  void TearDown() override {
    files.release();  // no stalled call may outlive the test's script
    files.waitUntilNoCallRuns();
    EXPECT_TRUE(testing::eventually([this] { return permitsInUse() <= baselinePermits_; }));
    expectReleasedByItsThread(preflight);
  }

  static std::size_t permitsInUse() { return BlockingWorkExecutor::shared().permitsInUse(); }

  // The check's thread lets go of it just after its last reply; its broker must go before the
  // test's clock does.
  static void expectReleasedByItsThread(const std::shared_ptr<ProtectedLocationAccessPreflight>& check) {
    EXPECT_TRUE(testing::eventually([&] { return check.use_count() == 1; }));
  }

  ManualClock clock;
  ScriptedFileSystem files;
  std::shared_ptr<ProtectedLocationAccessPreflight> preflight =
      ProtectedLocationAccessPreflight::make(files.planProvider(), files.probe(), clock);
  std::size_t baselinePermits_ = 0;
};

TEST_F(ProtectedLocationAccessPreflightTest, ProbesTheRootThenEveryCandidateAndRecordsEveryRefusal) {
  files.outcomes = {{"/r/Desktop", posixDenied}, {"/r/Documents", protectedOrUnavailable},
                    {"/r/Downloads", unavailable}};
  // The path comes down to "/r": the dot goes, x and .. cancel out, and the last slash is dropped.
  const auto report = check(*preflight, "/r/./x/../").get();
  EXPECT_EQ(seen(report), (std::vector<Seen>{{"/r", ScanAccessCheckKind::scanRoot, accessible},
                                             {"/r/Desktop", ScanAccessCheckKind::desktop, posixDenied},
                                             {"/r/Documents", ScanAccessCheckKind::documents, protectedOrUnavailable},
                                             {"/r/Downloads", ScanAccessCheckKind::downloads, unavailable}}));
  // A refusal is an answer: it is recorded, and the scan may still go ahead.
  EXPECT_FALSE(report.requiresRetryBeforeRecursiveScan);
  EXPECT_EQ(files.probed(), (std::vector<std::string>{"/r", "/r/Desktop", "/r/Documents", "/r/Downloads"}));
  EXPECT_NE(report.observations[0].id, report.observations[1].id);
}

TEST_F(ProtectedLocationAccessPreflightTest, ARootThatCannotBeReadIsTheOnlyObservation) {
  // The three runs share one check, so a refused root must leave nothing behind that would hold up
  // the next run.
  for (const ScanAccessCheckOutcome outcome : {posixDenied, protectedOrUnavailable, unavailable}) {
    files.outcomes["/r"] = outcome;
    const auto report = check(*preflight, "/r").get();
    EXPECT_EQ(seen(report), (std::vector<Seen>{{"/r", ScanAccessCheckKind::scanRoot, outcome}}));
    EXPECT_FALSE(report.requiresRetryBeforeRecursiveScan);
  }
  EXPECT_EQ(files.plansAsked(), 0);
}

TEST_F(ProtectedLocationAccessPreflightTest, ACallerStoppedBeforeItsTurnGetsTheEmptyReportUnprobed) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(check(*preflight, "/r", stop.get_token()).get(), ScanAccessPreflightReport::empty());
  EXPECT_TRUE(files.probed().empty());
}

// Where a call stalls past its deadline decides what the run keeps; every such run refuses the
// scan and quarantines the call.
TEST_F(ProtectedLocationAccessPreflightTest, ACallStalledPastItsDeadlineRefusesTheScan) {
  // The report keeps what was seen up to the stall. A stalled probe is itself recorded as
  // unavailable, while a stalled plan has no place to record, so that case ends with the root
  // alone.
  const struct {
    const char* stalls;  // a place, or "plan"
    std::vector<Seen> expected;
  } cases[] = {
      {"/r", {{"/r", ScanAccessCheckKind::scanRoot, unavailable}}},
      {"plan", {{"/r", ScanAccessCheckKind::scanRoot, accessible}}},
      {"/r/Documents",
       {{"/r", ScanAccessCheckKind::scanRoot, accessible},
        {"/r/Desktop", ScanAccessCheckKind::desktop, accessible},
        {"/r/Documents", ScanAccessCheckKind::documents, unavailable}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.stalls);
    // Each case has its own script and check, because a release lasts and a quarantined call would
    // hold back later runs of the same check.
    ScriptedFileSystem script;
    script.plan = files.plan;
    script.planStalls = std::string(test.stalls) == "plan";
    // In the plan case this names a place that no probe asks for, so it has no effect.
    script.stalledPlaces = {test.stalls};
    auto stalling = ProtectedLocationAccessPreflight::make(script.planProvider(), script.probe(), clock);
    auto report = check(*stalling, "/r");
    script.waitForStall();
    // Comes after the wait, since a clock moved before the call is under way would not use up its
    // deadline. The calls answered earlier took no time on this clock.
    clock.advance(10s);
    const ScanAccessPreflightReport refused = report.get();
    EXPECT_EQ(seen(refused), test.expected);
    EXPECT_TRUE(refused.requiresRetryBeforeRecursiveScan);
    EXPECT_EQ(std::ranges::count(script.probed(), std::string("/r/Downloads")), 0);
    // The script dies with this round, so the steps of TearDown are gone through here as well.
    script.release();
    script.waitUntilNoCallRuns();
    ASSERT_TRUE(testing::eventually([this] { return permitsInUse() <= baselinePermits_; }));
    expectReleasedByItsThread(stalling);
  }
}

TEST_F(ProtectedLocationAccessPreflightTest, AQuarantinedCallHoldsEveryRunOffTheFileSystemUntilItReturns) {
  files.plan = {};
  files.stalledPlaces = {"/stuck"};
  auto first = check(*preflight, "/stuck");
  files.waitForStall();
  clock.advance(10s);
  EXPECT_TRUE(first.get().requiresRetryBeforeRecursiveScan);

  const ScanAccessPreflightReport held = check(*preflight, "/r").get();
  // No observations, yet a retry is asked for: the run was turned away before its first probe.
  EXPECT_EQ(held, (ScanAccessPreflightReport{{}, true}));
  EXPECT_EQ(files.probed(), std::vector<std::string>{"/stuck"});

  files.release();
  // The release only lets the call go on; the hold lifts a little later, when the call has
  // returned, so the check is repeated until a run gets through.
  ASSERT_TRUE(testing::eventually([&] { return check(*preflight, "/r").get().isClearToProceed(); }));
  EXPECT_EQ(files.probed().back(), "/r");
  EXPECT_EQ(seen(check(*preflight, "/r").get()), (std::vector<Seen>{{"/r", ScanAccessCheckKind::scanRoot, accessible}}));
}

TEST_F(ProtectedLocationAccessPreflightTest, ACallerStoppedWhileACallIsBlockedKeepsWhatItSawAndQuarantinesTheCall) {
  files.stalledPlaces = {"/r/Desktop"};
  std::stop_source stop;
  auto report = check(*preflight, "/r", stop.get_token());
  files.waitForStall();
  // The clock does not move in this test: the stop alone must end the wait for the blocked call.
  stop.request_stop();
  const ScanAccessPreflightReport stopped = report.get();
  EXPECT_EQ(seen(stopped), (std::vector<Seen>{{"/r", ScanAccessCheckKind::scanRoot, accessible},
                                              {"/r/Desktop", ScanAccessCheckKind::desktop, unavailable}}));
  EXPECT_TRUE(stopped.requiresRetryBeforeRecursiveScan);
  EXPECT_FALSE(check(*preflight, "/r").get().isClearToProceed());  // the blocked call holds the next run
}

TEST_F(ProtectedLocationAccessPreflightTest, RunsOneAtATimeInCallOrder) {
  files.plan = {};
  files.stalledPlaces = {"/first"};
  auto first = check(*preflight, "/first");
  auto second = check(*preflight, "/second");
  files.waitForStall();
  // Both runs have been asked for and the first is known to be blocked, so a second path here
  // would mean that runs overlap.
  EXPECT_EQ(files.probed(), std::vector<std::string>{"/first"});
  EXPECT_EQ(second.wait_for(0s), std::future_status::timeout);

  files.release();
  EXPECT_EQ(seen(first.get()), (std::vector<Seen>{{"/first", ScanAccessCheckKind::scanRoot, accessible}}));
  EXPECT_EQ(seen(second.get()), (std::vector<Seen>{{"/second", ScanAccessCheckKind::scanRoot, accessible}}));
  EXPECT_EQ(files.probed(), (std::vector<std::string>{"/first", "/second"}));
}

TEST_F(ProtectedLocationAccessPreflightTest, NoFreeWorkerRefusesTheScan) {
  std::vector<BlockingWorkExecutor::Permit> held;
  // Takes permits until none is left, so that the run finds no worker for its probe.
  while (auto permit = BlockingWorkExecutor::shared().tryAcquire()) {
    held.push_back(std::move(*permit));
  }
  const ScanAccessPreflightReport report = check(*preflight, "/r").get();
  // Given back as soon as the report is in, because the executor is shared with the rest of the
  // process.
  held.clear();
  // The observation is the same as for a root that was probed and found unavailable; the retry
  // flag, false in that case, tells the two apart.
  EXPECT_EQ(seen(report), (std::vector<Seen>{{"/r", ScanAccessCheckKind::scanRoot, unavailable}}));
  EXPECT_TRUE(report.requiresRetryBeforeRecursiveScan);
  EXPECT_TRUE(files.probed().empty());
}

// The app's check as a volume actor runs it: the real probe and plan on a real tree.
TEST(ProtectedLocationAccessPreflightWiring, AVolumeActorRecordsTheCheckInItsCoverage) {
  testing::TemporaryDirectory root;
  root.writeFile("item", "x");
  ManualClock clock;
  VolumeActorConfiguration configuration;
  configuration.rootPath = root.path();
  configuration.publishPolicy = PublishPolicy::immediate();
  configuration.clock = &clock;
  // The pointer from make() dies with this statement, so what is stored here must keep alive
  // whatever it needs of the check.
  configuration.scanAccessPreflight = ProtectedLocationAccessPreflight::make()->scanAccessPreflight();
  auto actor = VolumeActor::make(configuration);
  actor->start().get();
  ASSERT_TRUE(testing::eventually([&] { return testing::scanEnded(*actor); }));
  const VolumeActorScanStatus status = actor->scanStatus().get();
  EXPECT_EQ(status.scanState, VolumeScanState::complete);
  ASSERT_TRUE(status.coverage);
  const ScanAccessPreflightReport& report = status.coverage->accessPreflightReport();
  EXPECT_EQ(seen(report), (std::vector<Seen>{{root.path(), ScanAccessCheckKind::scanRoot, accessible}}));
  EXPECT_FALSE(report.requiresRetryBeforeRecursiveScan);
  // The actor was given a pointer to the clock on this stack, so its shutdown is awaited before
  // the test returns.
  actor->shutdown().get();
}

}  // namespace
}  // namespace quorrel
