#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {

// Runs `queue` until no picture is being drawn or freed, no brokered file-system call is running
// or still posting its answer, and nothing is left to run, so that no work answers on a queue the
// test is about to destroy (a task run may start more work, hence the loop; the quiet must hold
// twice, a few milliseconds apart, for work that posts from another thread's task). Still busy
// after 20 s fails the test.
inline void settleBackgroundWork(MainQueue& queue) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool quietBefore = false;
  while (true) {
    ComputeExecutor::shared().waitUntilIdle();
    const bool callsRunning = BlockingWorkExecutor::shared().permittedWorkRunning() > 0;
    const bool quiet = queue.drain() == 0 && !callsRunning;
    if (quiet && quietBefore) {
      return;
    }
    quietBefore = quiet;
    if (quiet) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "background work was still running 20 s after the test";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace quorrel
