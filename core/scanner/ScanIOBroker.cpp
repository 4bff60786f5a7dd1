#include "core/scanner/ScanIOBroker.h"

#include <chrono>

#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

Clock::Duration durationFromSeconds(double seconds) {
  return std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(std::max(seconds, ScanIOPolicy::minimumTimeoutSeconds)));
}

}  // namespace

ScanIOBroker::ScanIOBroker(ScanIOPolicy policy, Clock& clock, std::string_view workerQueueLabelPrefix)
    : core_(std::make_shared<Core>(policy, clock, workerQueueLabelPrefix)) {}

ScanIOBroker::~ScanIOBroker() = default;

const ScanIOPolicy& ScanIOBroker::policy() const { return core_->policy(); }

std::string ScanIOBroker::workerQueueLabel() const { return core_->workerQueueLabel(); }

ScanIOBroker::Core::Core(ScanIOPolicy policy, Clock& clock, std::string_view workerQueueLabelPrefix)
    : policy_(policy),
      clock_(clock),
      workerPermitPool_(DirectoryWorkerPermitPool::shared()),
      workerQueueLabelPrefix_(workerQueueLabelPrefix),
      workerQueue_(makeWorkerQueue()),
      timer_(clock, [this] { evaluateDeadline(); }) {}

std::unique_ptr<SerialQueue> ScanIOBroker::Core::makeWorkerQueue() const {
  return std::make_unique<SerialQueue>(workerQueueLabelPrefix_ + Uuid::random().text());
}

std::string ScanIOBroker::Core::workerQueueLabel() const {
  std::lock_guard lock(mutex_);
  return workerQueue_->label();
}

std::optional<std::uint64_t> ScanIOBroker::Core::admit(ScanIOCallSignal& signal,
                                                       std::optional<double> timeoutOverride,
                                                       std::move_only_function<void()> physicalCompletion) {
  std::unique_lock lock(mutex_);
  if (activeOperation_ || !workerPermitPool_.tryAcquire()) {
    lock.unlock();
    if (physicalCompletion) {
      physicalCompletion();
    }
    signal.complete(ScanIOOutcome::workerBudgetExhausted);
    return std::nullopt;
  }
  const std::uint64_t generation = ++generation_;
  const std::optional<double> timeout = timeoutOverride ? timeoutOverride : policy_.defaultTimeoutSeconds();
  activeOperation_ = ActiveOperation{
      .generation = generation,
      .signal = &signal,
      .physicalCompletion = std::move(physicalCompletion),
      .timeout = timeout ? std::optional(durationFromSeconds(*timeout)) : std::nullopt,
      .isSubmitted = false,
  };
  activeGeneration_.store(generation, std::memory_order_release);
  return generation;
}

void ScanIOBroker::Core::submit(ScanIOCallSignal& signal, std::uint64_t generation, Task workItem) {
  const bool submitted = signal.submitUnlessCancelled(*this, generation, [&] {
    std::lock_guard lock(mutex_);
    submitLocked(generation, std::move(workItem));
  });
  if (!submitted) {
    terminateCancelled(generation);
  }
}

void ScanIOBroker::Core::submitLocked(std::uint64_t generation, Task workItem) {
  if (!activeOperation_ || activeOperation_->generation != generation || activeOperation_->isSubmitted) {
    return;
  }
  activeOperation_->isSubmitted = true;
  armDeadlineLocked();
  workerQueue_->post(std::move(workItem));
}

void ScanIOBroker::Core::armDeadlineLocked() {
  if (!activeOperation_->timeout) {
    activeDeadline_.reset();
    return;  // a timer still armed for an earlier call fires into an idle broker and stops
  }
  activeDeadline_ = clock_.now() + *activeOperation_->timeout;
  // A timer armed earlier fires early and re-arms for the pushed-out deadline.
  if (!timerArmedFor_ || *timerArmedFor_ > *activeDeadline_) {
    timer_.scheduleAt(*activeDeadline_);
    timerArmedFor_ = activeDeadline_;
  }
}

void ScanIOBroker::Core::sendHeartbeat(std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (activeOperation_ && activeOperation_->generation == generation && activeOperation_->timeout) {
    activeDeadline_ = clock_.now() + *activeOperation_->timeout;
  }
}

void ScanIOBroker::Core::evaluateDeadline() {
  Detached detached;
  {
    std::lock_guard lock(mutex_);
    timerArmedFor_.reset();
    if (!activeOperation_ || !activeDeadline_) {
      return;
    }
    if (clock_.now() < *activeDeadline_) {
      timer_.scheduleAt(*activeDeadline_);
      timerArmedFor_ = activeDeadline_;
      return;
    }
    detached = detachLocked();
  }
  end(std::move(detached), ScanIOOutcome::timedOut);
}

void ScanIOBroker::Core::terminateCancelled(std::uint64_t generation) {
  Detached detached;
  {
    std::lock_guard lock(mutex_);
    if (!activeOperation_ || activeOperation_->generation != generation) {
      return;  // a late request for a call that already ended
    }
    detached = detachLocked();
  }
  end(std::move(detached), ScanIOOutcome::cancelled);
}

ScanIOBroker::Core::Detached ScanIOBroker::Core::detachLocked() {
  activeGeneration_.store(0, std::memory_order_release);
  ActiveOperation operation = std::move(*activeOperation_);
  activeOperation_.reset();
  activeDeadline_.reset();
  Detached detached{.signal = operation.signal, .physicalCompletion = nullptr, .retiredQueue = nullptr};
  if (operation.isSubmitted) {
    // The abandoned call keeps its permit and runs its physical completion when it returns.
    if (operation.physicalCompletion) {
      abandonedCompletions_.push_back({operation.generation, std::move(operation.physicalCompletion)});
    }
    detached.retiredQueue = std::exchange(workerQueue_, makeWorkerQueue());
  } else {
    workerPermitPool_.release();  // the operation will never run
    detached.physicalCompletion = std::move(operation.physicalCompletion);
  }
  return detached;
}

void ScanIOBroker::Core::end(Detached detached, ScanIOOutcome outcome) {
  detached.retiredQueue.reset();  // its thread finishes the abandoned call on its own
  if (detached.physicalCompletion) {
    detached.physicalCompletion();
  }
  detached.signal->complete(outcome);
}

ScanIOBroker::Core::Finish ScanIOBroker::Core::finish(std::uint64_t generation) {
  Finish finished;
  {
    std::lock_guard lock(mutex_);
    if (activeOperation_ && activeOperation_->generation == generation) {
      activeGeneration_.store(0, std::memory_order_release);
      finished.wasActive = true;
      finished.physicalCompletion = std::move(activeOperation_->physicalCompletion);
      activeOperation_.reset();
      activeDeadline_.reset();
    } else {
      std::erase_if(abandonedCompletions_, [&](AbandonedCompletion& abandoned) {
        if (abandoned.generation != generation) {
          return false;
        }
        finished.physicalCompletion = std::move(abandoned.physicalCompletion);
        return true;
      });
    }
  }
  workerPermitPool_.release();
  return finished;
}

}  // namespace quorrel
