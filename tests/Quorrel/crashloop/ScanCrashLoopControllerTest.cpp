/*
 * Runs a ScanCrashLoopController over a real store and state file in a temporary folder, and
 * checks which scan attempts it admits and what its snapshot shows. The history load and the
 * admission answers come back through mainQueue_, so the fixture drains that queue until a
 * callback has run and gives up after 30 seconds. The controller reads the time from now_ through
 * a lambda, so a test moves the clock by assigning to it. Tests that need a past crash write it to
 * disk before the controller exists. A test that tampers with the file flushes first, and stop()
 * comes before a second controller on the same folder.
 */
#include "Quorrel/crashloop/ScanCrashLoopController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/crashloop/ScanCrashLoopStateFile.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/crashloop/CrashLoopTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using CrashLoopIssue = ScanCrashLoopAvailabilityIssue;
using testing::crashLoopIncident;
using testing::crashLoopTarget;
using testing::crashLoopTime;
using testing::crashLoopUuid;

class ScanCrashLoopControllerTest : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the drain inside stop() still has its main
  // queue and its folder.
  ~ScanCrashLoopControllerTest() override { stop(); }

  // Lets every write reach the disk first: no write of the store's queue may outlive the main
  // queue, nor overlap the next controller's.
  void stop() {
    if (controller_) {
      flush();
      controller_.reset();
    }
  }

  void flush() {
    bool flushed = false;
    // The callback writes to a local by reference, so this method has to wait for it here instead
    // of returning at once.
    controller_->flush([&] { flushed = true; });
    EXPECT_TRUE(mainQueue_.drainUntil([&] { return flushed; }, 30s)) << "the controller never flushed";
  }

  // A history in which "alpha" crashed in two sessions.
  void writeAlphaHistory() const {
    // The offsets are seconds from crashLoopTime(0), the initial value of now_, so both crashes
    // are recent when a test starts. Two different session ids make them two separate crashes of
    // one key.
    ScanCrashLoopPersistedState state;
    state.incidents = {crashLoopIncident("alpha", crashLoopUuid(1), -100),
                       crashLoopIncident("alpha", crashLoopUuid(2), -50)};
    ASSERT_TRUE(ScanCrashLoopStateFile(directory(), {}).write(*ScanCrashLoopStateFile::encode(state, {})));
  }

  std::string directory() const { return folder_ / "v1"; }

  // Returns once the observer has been called for the first time, which means the history is
  // loaded and the session has begun. Setting publications_ to zero first keeps a count left by an
  // earlier controller from ending the wait too soon.
  ScanCrashLoopController& started() {
    publications_ = 0;
    controller_ = std::make_unique<ScanCrashLoopController>(
        std::make_unique<ScanCrashLoopStore>(directory(), ScanCrashLoopConfiguration{}, mainQueue_),
        crashLoopUuid(0xCC), [this] { return now_; });
    // The observer is set before startSession(), or the first publication could be missed and the
    // wait below would run out.
    controller_->setSnapshotObserver([this](const ScanCrashLoopSnapshot&) { ++publications_; });
    controller_->startSession();
    EXPECT_TRUE(mainQueue_.drainUntil([&] { return publications_ > 0; }, 30s)) << "the session never began";
    return *controller_;
  }

  ScanCrashLoopAdmission admit(const std::string& key) {
    // The optional tells "no answer yet" from an answer of any kind. After a timeout the caller
    // gets a default admission and the failed expectation above it.
    std::optional<ScanCrashLoopAdmission> answer;
    controller_->admission(key, [&](ScanCrashLoopAdmission admission) { answer = std::move(admission); });
    EXPECT_TRUE(mainQueue_.drainUntil([&] { return answer.has_value(); }, 30s));
    return answer.value_or(ScanCrashLoopAdmission{});
  }

  // The order matters: members are destroyed from last to first, so the controller goes before the
  // queue it posts to, and the folder goes last.
  testing::TemporaryDirectory folder_;
  MainQueue mainQueue_;
  Timestamp now_ = crashLoopTime(0);
  int publications_ = 0;
  std::unique_ptr<ScanCrashLoopController> controller_;
};

// The controller is built by hand because started() would wait for the load, and the question has
// to be asked before that.
TEST_F(ScanCrashLoopControllerTest, AdmissionsAskedBeforeTheHistoryLoadedAreAnsweredOnceItHas) {
  writeAlphaHistory();
  controller_ = std::make_unique<ScanCrashLoopController>(
      std::make_unique<ScanCrashLoopStore>(directory(), ScanCrashLoopConfiguration{}, mainQueue_),
      crashLoopUuid(0xCC), [this] { return now_; });
  std::optional<ScanCrashLoopAdmission> answer;
  controller_->admission("alpha", [&](ScanCrashLoopAdmission admission) { answer = std::move(admission); });
  EXPECT_FALSE(answer.has_value()) << "the history is read off the main queue";
  ASSERT_TRUE(mainQueue_.drainUntil([&] { return answer.has_value(); }, 30s));
  EXPECT_EQ(answer->kind, ScanCrashLoopAdmission::Kind::blocked);
  EXPECT_EQ(answer->block, *controller_->snapshot().block("alpha"));
  EXPECT_EQ(admit("beta"), ScanCrashLoopAdmission::allowed());
}

// The file has a known version but no incidents, so it counts as corrupt. The controller then
// blocks nothing and reports the issue.
TEST_F(ScanCrashLoopControllerTest, AnUntrustedHistoryAdmitsEverythingAndShowsItsIssue) {
  std::filesystem::create_directories(directory());
  std::ofstream(directory() + "/state.json") << R"({"schemaVersion":1})";
  started();
  EXPECT_EQ(admit("alpha"), ScanCrashLoopAdmission::allowed());
  EXPECT_EQ(controller_->snapshot(), (ScanCrashLoopSnapshot{{}, CrashLoopIssue::corruptState, {}}));
}

TEST_F(ScanCrashLoopControllerTest, AWriteThatFailsLaterStopsThePausesAndShowsWhy) {
  writeAlphaHistory();
  ScanCrashLoopController& controller = started();
  ASSERT_NE(controller.snapshot().block("alpha"), nullptr);
  // The write made when the session began must be finished before the file is swapped for a
  // folder, or it could put the file back or fail too early.
  flush();
  std::filesystem::remove(directory() + "/state.json");
  // A folder under the file's name makes the next write fail. That write comes from beginAttempt()
  // below, and its failure clears the pause that alpha had until then.
  std::filesystem::create_directory(directory() + "/state.json");
  controller.beginAttempt(crashLoopUuid(5), crashLoopTarget("beta"), ScanCrashLoopScanKind::initial);
  flush();
  EXPECT_EQ(controller.snapshot(), (ScanCrashLoopSnapshot{{}, CrashLoopIssue::unsafeStorage, {}}));
  EXPECT_EQ(admit("alpha"), ScanCrashLoopAdmission::allowed());
}

// An override is accepted for a paused key alone. Asking for admission does not use it up, while
// beginning an attempt does, so alpha is blocked again after beginAttempt().
TEST_F(ScanCrashLoopControllerTest, AOneShotOverrideLetsOneAttemptThrough) {
  writeAlphaHistory();
  ScanCrashLoopController& controller = started();
  controller.allowNextAttempt("beta");
  EXPECT_TRUE(controller.snapshot().oneShotOverrideTargetKeys.empty()) << "beta is not paused";

  controller.allowNextAttempt("alpha");
  EXPECT_EQ(controller.snapshot().oneShotOverrideTargetKeys, std::set<std::string>{"alpha"});
  EXPECT_EQ(admit("alpha"), ScanCrashLoopAdmission::allowedByOneShotOverride());
  EXPECT_EQ(admit("alpha"), ScanCrashLoopAdmission::allowedByOneShotOverride()) << "until an attempt begins";
  controller.beginAttempt(crashLoopUuid(5), crashLoopTarget("alpha"), ScanCrashLoopScanKind::initial);
  EXPECT_EQ(admit("alpha").kind, ScanCrashLoopAdmission::Kind::blocked);

  controller.allowNextAttempt("alpha");
  now_ = crashLoopTime(8 * 24 * 3600);  // the history ages out of the window
  EXPECT_EQ(admit("alpha"), ScanCrashLoopAdmission::allowed());
  EXPECT_TRUE(controller.snapshot().oneShotOverrideTargetKeys.empty()) << "an override with no pause is dropped";
}

TEST_F(ScanCrashLoopControllerTest, ProgressReachesTheStoreAtMostOnceASecondUnlessItCarriesAnError) {
  struct Case {
    std::string name;
    std::optional<std::string> errorAtPointFour;
    Timestamp::duration clockJump;
    std::vector<bool> reached;  // at 0, 0.4, 0.9 and 1.2 s
  };
  // In the plain case 0.4 and 0.9 fall within a second of the update at 0, and 1.2 does not. An
  // error at 0.4 goes through and restarts the second, so 1.2 is just 0.8 s later and is held
  // back. With the clock set back, 0.9 becomes -59.1, earlier than the last update, and goes
  // through; 1.2 becomes -58.8, 0.3 s after that, and does not.
  for (const Case& c : {Case{"plain", std::nullopt, {}, {true, false, false, true}},
                        Case{"an error at 0.4 s", "Input/output error", {}, {true, true, false, false}},
                        Case{"a clock set back after 0.4 s", std::nullopt, -60s, {true, false, true, false}}}) {
    stop();
    ScanCrashLoopController& controller = started();
    now_ = crashLoopTime(0);
    controller.beginAttempt(crashLoopUuid(1), crashLoopTarget("alpha"), ScanCrashLoopScanKind::initial);
    std::vector<bool> reached;
    for (const double at : {0.0, 0.4, 0.9, 1.2}) {
      now_ = crashLoopTime(at) + (at > 0.5 ? c.clockJump : Timestamp::duration{});
      // Nothing drains the queue between the two readings, so an update counts as reaching the
      // store only if the observer is called before recordProgress() returns.
      const int before = publications_;
      controller.recordProgress(crashLoopUuid(1), ScanCrashLoopScanPhase::enumerating, "/Volumes/alpha/x",
                                at == 0.4 ? c.errorAtPointFour : std::nullopt);
      reached.push_back(publications_ > before);
    }
    EXPECT_EQ(reached, c.reached) << c.name;
  }
}

TEST_F(ScanCrashLoopControllerTest, NothingEndsBeforeTheSessionStartsAndTheSessionStartsOnce) {
  controller_ = std::make_unique<ScanCrashLoopController>(
      std::make_unique<ScanCrashLoopStore>(directory(), ScanCrashLoopConfiguration{}, mainQueue_),
      crashLoopUuid(0xCC), [this] { return now_; });
  controller_->setSnapshotObserver([this](const ScanCrashLoopSnapshot&) { ++publications_; });
  controller_->recordTerminationIntent();
  controller_->endSession();
  mainQueue_.drain();
  EXPECT_EQ(publications_, 0);
  // The missing folder shows that neither call wrote anything to disk.
  EXPECT_FALSE(std::filesystem::exists(directory()));

  controller_->startSession();
  controller_->startSession();
  ASSERT_TRUE(mainQueue_.drainUntil([&] { return publications_ > 0; }, 30s));
  EXPECT_EQ(publications_, 1);
}

}  // namespace
}  // namespace quorrel
