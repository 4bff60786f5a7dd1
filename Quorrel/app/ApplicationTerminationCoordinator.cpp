/*
 * Runs the shutdown work against a timer and replies to the quit request at whichever ends first.
 * Both ends post to the main queue and meet in one function, where a flag lets only the first
 * through.
 */
#include "Quorrel/app/ApplicationTerminationCoordinator.h"

#include <utility>

namespace quorrel {

std::shared_ptr<ApplicationTerminationCoordinator> ApplicationTerminationCoordinator::make(Executor& mainQueue,
                                                                                           Clock& clock,
                                                                                           ShutdownWork work,
                                                                                           Clock::Duration maximumWait) {
  return std::shared_ptr<ApplicationTerminationCoordinator>(
      new ApplicationTerminationCoordinator(mainQueue, clock, std::move(work), maximumWait));
}

ApplicationTerminationCoordinator::ApplicationTerminationCoordinator(Executor& mainQueue, Clock& clock,
                                                                     ShutdownWork work, Clock::Duration maximumWait)
    : mainQueue_(mainQueue), clock_(clock), work_(std::move(work)), maximumWait_(maximumWait) {}

bool ApplicationTerminationCoordinator::begin(Task reply) {
  if (hasStarted_) {
    return false;
  }
  hasStarted_ = true;
  reply_ = std::move(reply);
  // Weak, so a pending timer or unfinished work does not keep the coordinator alive. The owner
  // must hold it until the reply, because once it is gone neither end replies.
  const std::weak_ptr<ApplicationTerminationCoordinator> weakSelf = weak_from_this();
  // Both ends hop back to the main queue, where the flags live.
  const auto finishOnMain = [weakSelf, &mainQueue = mainQueue_] {
    mainQueue.post([weakSelf] {
      if (const auto self = weakSelf.lock()) {
        self->finish();
      }
    });
  };
  timeout_ = clock_.scheduleAfter(maximumWait_, finishOnMain);
  mainQueue_.post([weakSelf, finishOnMain] {
    if (const auto self = weakSelf.lock()) {
      self->work_(finishOnMain);
    }
  });
  return true;
}

void ApplicationTerminationCoordinator::finish() {
  // Cancelling the timer is not enough: it may have posted its call already, and work that
  // outlasts the wait still reports done later.
  if (hasReplied_) {
    return;
  }
  hasReplied_ = true;
  timeout_.tryCancel();
  timeout_ = {};
  // Emptying the member first releases whatever the reply captured once this returns.
  if (auto reply = std::exchange(reply_, nullptr)) {
    reply();
  }
}

}  // namespace quorrel
