/*
 * Posts tasks to SerialQueue and checks their order, their isolation from one another and what
 * happens when the queue is destroyed early. The tests wait on semaphores and latches signalled
 * from inside the tasks, so they depend on no timing.
 */
#include "platform/dispatch/SerialQueue.h"

#include "platform/dispatch/Semaphore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using ::testing::ElementsAreArray;

TEST(SerialQueue, RunsTasksInPostingOrderOneAtATimeAndNeverReentrantly) {
  SerialQueue queue("test.order");
  std::vector<std::string> events;  // touched only by the queue's tasks
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::string> expected;
  for (int index = 0; index < 100; ++index) {
    expected.push_back(std::to_string(index));
    queue.post([&, index] {
      // A previous value other than 0 means another task was still between its two counter
      // updates.
      if (running.fetch_add(1) != 0) {
        overlapped = true;
      }
      events.push_back(std::to_string(index));
      running.fetch_sub(1);
    });
  }
  Semaphore nestedRan;
  queue.post([&] {
    // Posted from inside a task, this must wait for the outer one to end, hence "outer end" before
    // "nested".
    queue.post([&] {
      events.push_back("nested");
      nestedRan.signal();
    });
    events.push_back("outer end");
  });
  // The nested task is the last to write events, so the vector can be read without a lock after
  // this.
  nestedRan.wait();

  expected.insert(expected.end(), {"outer end", "nested"});
  EXPECT_THAT(events, ElementsAreArray(expected));
  EXPECT_FALSE(overlapped);
}

TEST(SerialQueue, KnowsWhenItIsTheCurrentQueueAndSyncWaitsForTheTask) {
  SerialQueue queue("test.current");
  SerialQueue other("test.other");
  bool currentInside = false;
  // Starts with the opposite of the expected value, so the check fails if the inner task never
  // runs.
  bool currentInsideOther = true;
  queue.sync([&] {
    currentInside = queue.isCurrent();
    other.sync([&] { currentInsideOther = queue.isCurrent(); });
  });

  EXPECT_TRUE(currentInside);
  EXPECT_FALSE(currentInsideOther);
  EXPECT_FALSE(queue.isCurrent());
  EXPECT_EQ(queue.label(), "test.current");
}

TEST(SerialQueue, DestructionDoesNotWaitForABlockedTaskAndPostedTasksStillRun) {
  auto queue = std::make_unique<SerialQueue>("test.stuck");
  std::latch entered(1);
  std::latch release(1);
  Semaphore laterTaskRan;
  queue->post([&] {
    entered.count_down();
    release.wait();  // stands for a file-system call that hangs
  });
  queue->post([&] { laterTaskRan.signal(); });
  entered.wait();

  queue.reset();  // returns while the first task is still blocked
  release.count_down();
  // Also keeps the latches and the semaphore, captured by reference, alive until the tasks have
  // used them.
  laterTaskRan.wait();
}

TEST(SerialQueue, ATaskMayDestroyItsOwnQueue) {
  // A raw pointer, because the task itself deletes the queue; the semaphore lives outside it and
  // can still be signalled afterwards.
  auto* queue = new SerialQueue("test.self");
  Semaphore done;
  queue->post([queue, &done] {
    delete queue;
    done.signal();
  });
  done.wait();
}

}  // namespace
}  // namespace quorrel
