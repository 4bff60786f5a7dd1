/*
 * Checks that a Semaphore keeps count and wakes waiters across threads.
 */
#include "platform/dispatch/Semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorrel {
namespace {

using namespace std::chrono_literals;

TEST(Semaphore, CountsSignalsAndTimesOutWithoutOne) {
  Semaphore semaphore(1);
  semaphore.signal();
  semaphore.wait();
  // Initial 1 plus one signal makes 2; wait took one and this takes the last, so the next call
  // times out.
  EXPECT_TRUE(semaphore.waitFor(0ns));
  EXPECT_FALSE(semaphore.waitFor(1ms));
}

TEST(Semaphore, WakesAWaiterOnAnotherThread) {
  Semaphore request;
  Semaphore reply;
  std::jthread worker([&] {
    request.wait();
    reply.signal();
  });
  request.signal();
  reply.wait();
}

}  // namespace
}  // namespace quorrel
