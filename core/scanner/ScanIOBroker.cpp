/*
 * Runs one blocking call at a time on a worker and lets its caller stop waiting at a deadline or
 * on cancellation. admit() reserves the slot and a worker permit, submit() posts the work and arms
 * the timer, and the call then ends through finish(), evaluateDeadline() or terminateCancelled(),
 * whichever empties the slot first. The generation number lets the others recognise that they came
 * too late. mutex_ guards this state, while signals are completed and physical completions run or
 * handed out once it is released.
 */
#include "core/scanner/ScanIOBroker.h"

#include <chrono>

namespace quorrel {
namespace {

// Timeouts shorter than the policy's minimum are raised to it.
Clock::Duration durationFromSeconds(double seconds) {
  return std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(std::max(seconds, ScanIOPolicy::minimumTimeoutSeconds)));
}

}  // namespace

ScanIOBroker::ScanIOBroker(ScanIOPolicy policy, Clock& clock)
    : core_(std::make_shared<Core>(policy, clock, BlockingWorkExecutor::shared())) {}

ScanIOBroker::~ScanIOBroker() = default;

const ScanIOPolicy& ScanIOBroker::policy() const { return core_->policy(); }

ScanIOBroker::Core::Core(ScanIOPolicy policy, Clock& clock, BlockingWorkExecutor& executor)
    : policy_(policy), clock_(clock), executor_(executor), timer_(clock, [this] { evaluateDeadline(); }) {}

// A refused call is settled entirely here: its physical completion runs, its signal is completed,
// and the empty result tells the caller that there is no generation to submit.
std::optional<std::uint64_t> ScanIOBroker::Core::admit(std::shared_ptr<ScanIOCallSignal> signal,
                                                       std::optional<double> timeoutOverride,
                                                       std::move_only_function<void()> physicalCompletion) {
  std::unique_lock lock(mutex_);
  std::optional<BlockingWorkExecutor::Permit> permit;
  // The slot is tested first, so a busy broker takes no permit. A call abandoned after submission
  // no longer fills the slot, though it still holds its own permit.
  if (activeOperation_ || !(permit = executor_.tryAcquire())) {
    lock.unlock();
    if (physicalCompletion) {
      physicalCompletion();
    }
    signal->complete(ScanIOOutcome::workerBudgetExhausted);
    return std::nullopt;
  }
  const std::uint64_t generation = ++generation_;
  // An override wins over the policy's default; if the result is empty, the call has no deadline.
  const std::optional<double> timeout = timeoutOverride ? timeoutOverride : policy_.defaultTimeoutSeconds();
  activeOperation_ = ActiveOperation{
      .generation = generation,
      .signal = std::move(signal),
      .permit = std::move(permit),
      .physicalCompletion = std::move(physicalCompletion),
      .timeout = timeout ? std::optional(durationFromSeconds(*timeout)) : std::nullopt,
      .isSubmitted = false,
  };
  // Zero is stored here when the slot empties, so a nonzero value names the call in progress.
  activeGeneration_.store(generation, std::memory_order_release);
  return generation;
}

void ScanIOBroker::Core::submit(ScanIOCallSignal& signal, std::uint64_t generation,
                                BlockingWorkExecutor::PermitWork workItem) {
  const bool submitted = signal.submitUnlessCancelled(*this, generation, [&] {
    std::lock_guard lock(mutex_);
    submitLocked(generation, std::move(workItem));
  });
  // A call whose signal declined the submission still occupies the slot and holds its permit; this
  // gives both back and reports the cancellation.
  if (!submitted) {
    terminateCancelled(generation);
  }
}

void ScanIOBroker::Core::submitLocked(std::uint64_t generation, BlockingWorkExecutor::PermitWork workItem) {
  // The call may have ended between admit() and submit(), and another may have taken the slot, so
  // a stale generation must post nothing. The isSubmitted test keeps the permit from being used
  // twice.
  if (!activeOperation_ || activeOperation_->generation != generation || activeOperation_->isSubmitted) {
    return;
  }
  activeOperation_->isSubmitted = true;
  armDeadlineLocked();
  // mutex_ stays held across the post, so a finish() from a very fast worker waits until the
  // permit field below is cleared.
  executor_.post(std::move(*activeOperation_->permit), std::move(workItem));
  // Moving the permit out leaves the optional engaged with a moved-from value, so it has to be
  // emptied explicitly.
  activeOperation_->permit.reset();
}

void ScanIOBroker::Core::armDeadlineLocked() {
  if (!activeOperation_->timeout) {
    activeDeadline_.reset();
    return;  // a timer still armed for an earlier call fires into an idle broker and stops
  }
  activeDeadline_ = clock_.now() + *activeOperation_->timeout;
  // A timer armed earlier fires early and re-arms for the pushed-out deadline.
  if (!timerArmedFor_ || *timerArmedFor_ > *activeDeadline_) {
    // Only an earlier deadline moves the timer: if it is armed for second 10, a deadline at second
    // 8 reschedules it, while one at second 25 leaves it alone.
    timer_.scheduleAt(*activeDeadline_);
    timerArmedFor_ = activeDeadline_;
  }
}

void ScanIOBroker::Core::sendHeartbeat(std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  // Only the call still waiting for its answer reads the clock: an abandoned one never does.
  if (activeOperation_ && activeOperation_->generation == generation && activeOperation_->timeout) {
    // A heartbeat restarts the full timeout without touching the timer. With a 5 s timeout armed
    // at second 0, a heartbeat at second 3 moves the deadline to 8; the timer still fires at 5 and
    // evaluateDeadline() re-arms it for 8.
    activeDeadline_ = clock_.now() + *activeOperation_->timeout;
  }
}

void ScanIOBroker::Core::evaluateDeadline() {
  Detached detached;
  {
    std::lock_guard lock(mutex_);
    // The timer has just fired, so nothing is armed. A past time left here would look earlier than
    // any new deadline, and armDeadlineLocked() would not schedule the timer again.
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

// Empties the slot so that another call can be admitted at once, even while the old one is still
// blocked in its worker. Needs mutex_ held and an active operation.
ScanIOBroker::Core::Detached ScanIOBroker::Core::detachLocked() {
  activeGeneration_.store(0, std::memory_order_release);
  ActiveOperation operation = std::move(*activeOperation_);
  activeOperation_.reset();
  activeDeadline_.reset();
  Detached detached{.signal = std::move(operation.signal), .physicalCompletion = nullptr, .permit = std::nullopt};
  if (operation.isSubmitted) {
    // The abandoned call keeps its permit and runs its physical completion when it returns.
    if (operation.physicalCompletion) {
      abandonedCompletions_.push_back({operation.generation, std::move(operation.physicalCompletion)});
    }
  } else {
    // The operation will never run: its permit goes back (outside the lock) and its physical
    // completion runs now.
    detached.permit = std::move(operation.permit);
    detached.physicalCompletion = std::move(operation.physicalCompletion);
  }
  return detached;
}

// Completes the signal last, so a woken caller finds the permit of a call that never ran already
// returned and its physical completion done. For a submitted call both are empty and only the
// signal is completed.
void ScanIOBroker::Core::end(Detached detached, ScanIOOutcome outcome) {
  detached.permit.reset();
  if (detached.physicalCompletion) {
    detached.physicalCompletion();
  }
  detached.signal->complete(outcome);
}

// Settles a call that has returned. If it still fills the slot, wasActive is set and the slot is
// cleared; otherwise its completion is looked up among the abandoned ones. The completion is
// returned rather than run, because the lock is still held here.
ScanIOBroker::Core::Finish ScanIOBroker::Core::finish(std::uint64_t generation) {
  Finish finished;
  std::lock_guard lock(mutex_);
  if (activeOperation_ && activeOperation_->generation == generation) {
    activeGeneration_.store(0, std::memory_order_release);
    finished.wasActive = true;
    finished.physicalCompletion = std::move(activeOperation_->physicalCompletion);
    activeOperation_.reset();
    activeDeadline_.reset();
    return finished;
  }
  // If call 4 timed out and call 5 is now active, finish(4) lands here, takes the completion
  // stored for 4 and leaves 5 untouched.
  std::erase_if(abandonedCompletions_, [&](AbandonedCompletion& abandoned) {
    if (abandoned.generation != generation) {
      return false;
    }
    finished.physicalCompletion = std::move(abandoned.physicalCompletion);
    return true;
  });
  return finished;
}

}  // namespace quorrel
