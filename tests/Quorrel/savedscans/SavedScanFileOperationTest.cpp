/*
 * Checks a runner that allows one saved-scan file operation at a time, mostly by comparing a list
 * of events with the expected order. The work waits on a shared future until the test finishes it,
 * so the state during an operation can be checked without timing. Panels, waiters and answers
 * write to the same list, so a change in their order fails the test. Ended accesses are counted
 * apart, in an atomic, because the list belongs to the main queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorrel/savedscans/SavedScanFileOperation.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using RunnerKind = SavedScanFileOperationKind;

// A runner whose panels and access calls are recorded, and whose work waits until released.
struct RunnerFixture {
  MainQueue mainQueue;
  std::vector<std::string> events;  // main queue only
  std::atomic<int> accessEnds = 0;
  // Opening a panel returns the closure that closes it. Both capture `this`, so the fixture must
  // stay where it was built.
  std::shared_ptr<SavedScanFileOperation> runner = SavedScanFileOperation::make(mainQueue, [this](RunnerKind kind) {
    events.push_back("panel " + std::string(rawValue(kind)));
    return [this] { events.push_back("panel closed"); };
  });
  std::promise<void> release;
  // A shared future can be copied into the work of each operation, and one `set_value` lets them
  // all go.
  std::shared_future<void> released = release.get_future().share();

  SavedScanFileAccess access(bool begins) {
    return {[begins](const std::string&) { return begins; }, [this](const std::string&) { ++accessEnds; }};
  }

  // Starts an operation whose work waits for `release` and then fails or answers 7.
  void start(RunnerKind kind, bool fails, std::optional<SavedScanFileResult<int>>& answer, bool begins = true) {
    // `answer` is held by reference until the operation ends, so it must outlive the operation.
    runner->perform<int>(
        kind, "/tmp/a.quorrelscan", true, access(begins),
        [future = released, fails](const std::string&) -> SavedScanFileResult<int> {
          future.wait();
          if (fails) {
            throw std::runtime_error("disk gone");
          }
          return 7;
        },
        [this, &answer](SavedScanFileResult<int> result) {
          events.push_back("answered");
          answer = std::move(result);
        });
  }

  void finish(const std::optional<SavedScanFileResult<int>>& answer) {
    // A promise takes its value once, so a fixture can be finished only once.
    release.set_value();
    ASSERT_TRUE(mainQueue.drainUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
  }
};

TEST(SavedScanFileOperation, RefusesASecondOperationAndReleasesWaitersBeforeAnswering) {
  RunnerFixture fixture;
  bool idleWaitReturned = false;
  fixture.runner->waitForOperations([&] { idleWaitReturned = true; });
  EXPECT_TRUE(idleWaitReturned) << "nothing runs: the wait returns at once";

  std::optional<SavedScanFileResult<int>> save;
  std::optional<SavedScanFileResult<int>> open;
  fixture.start(RunnerKind::save, false, save);
  // Refused before this call returns: `open` is filled although the main queue has not been
  // drained.
  fixture.start(RunnerKind::open, false, open);
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(open->error(), SavedScanFileFailure{SavedScanFileOperationError::operationInProgress});
  fixture.runner->waitForOperations([&] { fixture.events.push_back("waiter 1"); });
  fixture.runner->waitForOperations([&] {
    EXPECT_FALSE(fixture.runner->isRunning());
    fixture.events.push_back("waiter 2");
  });

  fixture.finish(save);
  EXPECT_EQ(**save, 7);
  EXPECT_EQ(fixture.events, (std::vector<std::string>{"panel save", "answered", "panel closed", "waiter 1",
                                                      "waiter 2", "answered"}))
      << "the refusal answered at once with no second panel; waiters go before the save's answer";
  // One end for two starts, since the refused operation does not end an access.
  EXPECT_EQ(fixture.accessEnds, 1);
}

TEST(SavedScanFileOperation, AThrowingWorkStillClosesThePanelAndEndsOnlyBegunAccess) {
  for (const bool begins : {true, false}) {
    // A new fixture for each pass, because the released promise cannot be used again.
    RunnerFixture fixture;
    std::optional<SavedScanFileResult<int>> answer;
    fixture.start(RunnerKind::open, true, answer, begins);
    fixture.finish(answer);
    ASSERT_FALSE(answer->has_value());
    // The user gets the general sentence for opening; the exception's own text, "disk gone", does
    // not appear.
    EXPECT_EQ(savedScanErrorMessage(answer->error(), RunnerKind::open),
              "The scan could not be opened. Check that the file is available and the location allows access.");
    EXPECT_EQ(fixture.events, (std::vector<std::string>{"panel open", "panel closed", "answered"}));
    EXPECT_FALSE(fixture.runner->isRunning());
    // Both passes give the same events and message, but an access that did not begin has no end to
    // match it.
    EXPECT_EQ(fixture.accessEnds, begins ? 1 : 0);
  }
}

}  // namespace
}  // namespace quorrel
