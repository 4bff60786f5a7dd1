#pragma once

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/scanner/ScanIOControl.h"
#include "core/scanner/ScanIOPolicy.h"
#include "core/scanner/ScanIOResult.h"
#include "core/scanner/ScanIOResultSignal.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/OneShotTimer.h"

namespace quorrel {

template <class Operation>
concept ScanIOOperation = std::move_constructible<Operation> && std::invocable<Operation&, const ScanIOControl&>;

template <class Operation>
using ScanIOOperationResult = std::invoke_result_t<Operation&, const ScanIOControl&>;

template <class Operation>
using ScanIOCompletion = std::move_only_function<void(ScanIOResult<ScanIOOperationResult<Operation>>)>;

// Runs blocking file-system calls that could hang (a vanished network volume, a stuck disk) so
// that no caller waits past its deadline. A call (the operation) runs on a thread of the
// blocking-work executor, holding one of its permits, and its caller hears back at the first of:
// the operation returns, the deadline passes, the caller's stop is requested. A call that outlives
// its deadline is abandoned, not killed: it keeps running and keeps its permit until it really
// returns, and the next call of the broker runs on another thread beside it.
//
// One call at a time: a second concurrent call, or a call while the executor has no free permit,
// is refused at once with workerBudgetExhausted instead of waiting.
//
// Two forms. perform() blocks its caller until the answer: for worker threads of their own (a
// scan's producer). performThen() returns at once and posts the answer to the caller's queue, so
// that a queue others wait on (such as the main queue) keeps serving them meanwhile.
//
// The clock is read only for the call still waiting for its answer, and by the clock's own
// timer: an abandoned operation never reads it again, so the clock need outlive only the broker
// and the calls it has not answered yet.
class ScanIOBroker {
 public:
  explicit ScanIOBroker(ScanIOPolicy policy, Clock& clock = Clock::system());
  // Never waits for a call: an abandoned or still-running one keeps what it needs alive.
  ~ScanIOBroker();
  ScanIOBroker(const ScanIOBroker&) = delete;
  ScanIOBroker& operator=(const ScanIOBroker&) = delete;

  // Runs `operation` and blocks until its result, its deadline or `stop`, never later. The
  // deadline is `timeoutOverride` when given (at least a millisecond), else the policy's.
  // `physicalCompletion` runs exactly once per call: at once when the call is refused or never
  // starts, otherwise on the worker right after the operation really returns (before the value
  // is delivered, and also when the caller was already answered). Neither closure may throw;
  // neither runs under any lock.
  template <ScanIOOperation Operation>
  ScanIOResult<ScanIOOperationResult<Operation>> perform(std::stop_token stop, std::optional<double> timeoutOverride,
                                                         std::move_only_function<void()> physicalCompletion,
                                                         Operation operation);

  // The policy's deadline.
  template <ScanIOOperation Operation>
  ScanIOResult<ScanIOOperationResult<Operation>> perform(std::stop_token stop, Operation operation) {
    return perform(std::move(stop), std::nullopt, nullptr, std::move(operation));
  }

  // A deadline of `timeoutSeconds` (at least a millisecond) in place of the policy's.
  template <ScanIOOperation Operation>
  ScanIOResult<ScanIOOperationResult<Operation>> perform(std::stop_token stop, double timeoutSeconds,
                                                         Operation operation) {
    return perform(std::move(stop), std::max(timeoutSeconds, ScanIOPolicy::minimumTimeoutSeconds), nullptr,
                   std::move(operation));
  }

  // The policy's deadline, with a physical completion.
  template <ScanIOOperation Operation>
  ScanIOResult<ScanIOOperationResult<Operation>> perform(std::stop_token stop,
                                                         std::move_only_function<void()> physicalCompletion,
                                                         Operation operation) {
    return perform(std::move(stop), std::nullopt, std::move(physicalCompletion), std::move(operation));
  }

  // The completion form of perform(): returns at once; the answer goes to `completion`, posted to
  // `replyQueue`, never run inside this call. The answer is posted by the time the deadline passes
  // or `stop` is requested (a refusal at once), so the queue need live only that long.
  template <ScanIOOperation Operation>
  void performThen(std::stop_token stop, std::optional<double> timeoutOverride,
                   std::move_only_function<void()> physicalCompletion, Operation operation, Executor& replyQueue,
                   ScanIOCompletion<Operation> completion);

  // The completion form with the policy's deadline.
  template <ScanIOOperation Operation>
  void performThen(std::stop_token stop, Operation operation, Executor& replyQueue,
                   ScanIOCompletion<Operation> completion) {
    performThen(std::move(stop), std::nullopt, nullptr, std::move(operation), replyQueue, std::move(completion));
  }

  // As above, holding `replyQueue` until the answer is posted: for a queue whose owner may let it
  // go while the call runs.
  template <ScanIOOperation Operation>
  void performThen(std::stop_token stop, std::optional<double> timeoutOverride,
                   std::move_only_function<void()> physicalCompletion, Operation operation,
                   std::shared_ptr<Executor> replyQueue, ScanIOCompletion<Operation> completion) {
    Executor& queue = *replyQueue;
    performThen(std::move(stop), timeoutOverride, std::move(physicalCompletion), std::move(operation), queue,
                ScanIOCompletion<Operation>([replyQueue = std::move(replyQueue), completion = std::move(completion)](
                                                ScanIOResult<ScanIOOperationResult<Operation>> result) mutable {
                  completion(std::move(result));
                }));
  }
  template <ScanIOOperation Operation>
  void performThen(std::stop_token stop, Operation operation, std::shared_ptr<Executor> replyQueue,
                   ScanIOCompletion<Operation> completion) {
    performThen(std::move(stop), std::nullopt, nullptr, std::move(operation), std::move(replyQueue),
                std::move(completion));
  }

  const ScanIOPolicy& policy() const;

 private:
  class Core;
  class Control;

  // Admits and submits a call whose answer goes to `signal`; `stop` must already end the call
  // through the signal.
  template <class T, class Operation>
  void start(const std::shared_ptr<ScanIOResultSignal<T>>& signal, std::optional<double> timeoutOverride,
             std::move_only_function<void()> physicalCompletion, Operation operation);

  template <class T, class Operation>
  static BlockingWorkExecutor::PermitWork makeWorkItem(std::shared_ptr<Core> core, std::uint64_t generation,
                                                       bool hasDeadline, Operation operation,
                                                       std::shared_ptr<ScanIOResultSignal<T>> signal);

  // Shared with the work items, which may outlive the broker when abandoned.
  std::shared_ptr<Core> core_;
};

// Everything a call shares with the broker's worker, deadline timer and canceller.
class ScanIOBroker::Core final : public ScanIOCancellationTarget,
                                 public std::enable_shared_from_this<ScanIOBroker::Core> {
 public:
  Core(ScanIOPolicy policy, Clock& clock, BlockingWorkExecutor& executor);

  const ScanIOPolicy& policy() const { return policy_; }

  // Takes the broker and a permit for a new call; nothing (and the signal completed as
  // workerBudgetExhausted, the physical completion run) when either is taken.
  std::optional<std::uint64_t> admit(std::shared_ptr<ScanIOCallSignal> signal, std::optional<double> timeoutOverride,
                                     std::move_only_function<void()> physicalCompletion);
  // Posts the admitted call to the executor, or ends it as cancelled when its caller already was.
  void submit(ScanIOCallSignal& signal, std::uint64_t generation, BlockingWorkExecutor::PermitWork workItem);
  void terminateCancelled(std::uint64_t generation) override;

  // Called by the work item once the operation returned: frees the broker when this call still
  // holds it. Answers whether the caller is still waiting for the value, and the physical
  // completion to run once the permit is back.
  struct Finish {
    bool wasActive = false;
    std::move_only_function<void()> physicalCompletion;
  };
  Finish finish(std::uint64_t generation);

  void sendHeartbeat(std::uint64_t generation);
  bool isActive(std::uint64_t generation) const {
    return activeGeneration_.load(std::memory_order_acquire) == generation;
  }

 private:
  struct ActiveOperation {
    std::uint64_t generation = 0;
    std::shared_ptr<ScanIOCallSignal> signal;
    std::optional<BlockingWorkExecutor::Permit> permit;  // until the call is posted with it
    std::move_only_function<void()> physicalCompletion;
    std::optional<Clock::Duration> timeout;
    bool isSubmitted = false;
  };
  // What a detach hands back, to be used after the lock is released.
  struct Detached {
    std::shared_ptr<ScanIOCallSignal> signal;
    std::move_only_function<void()> physicalCompletion;
    std::optional<BlockingWorkExecutor::Permit> permit;
  };
  struct AbandonedCompletion {
    std::uint64_t generation;
    std::move_only_function<void()> physicalCompletion;
  };

  void submitLocked(std::uint64_t generation, BlockingWorkExecutor::PermitWork workItem);
  void armDeadlineLocked();
  Detached detachLocked();
  void evaluateDeadline();
  static void end(Detached detached, ScanIOOutcome outcome);

  const ScanIOPolicy policy_;
  Clock& clock_;
  BlockingWorkExecutor& executor_;

  mutable std::mutex mutex_;
  std::uint64_t generation_ = 0;
  std::optional<ActiveOperation> activeOperation_;
  std::optional<Clock::TimePoint> activeDeadline_;
  std::optional<Clock::TimePoint> timerArmedFor_;
  std::vector<AbandonedCompletion> abandonedCompletions_;
  // The generation whose operation may go on; 0 once it is abandoned or done. Read without the
  // lock by the operation's active() polls.
  std::atomic<std::uint64_t> activeGeneration_{0};

  OneShotTimer timer_;  // last: destroyed first, so a firing never sees a half-destroyed broker
};

class ScanIOBroker::Control final : public ScanIOControl {
 public:
  Control(Core& core, std::uint64_t generation, bool hasDeadline)
      : core_(core), generation_(generation), hasDeadline_(hasDeadline) {}

  void sendHeartbeat() const override {
    if (hasDeadline_) {
      core_.sendHeartbeat(generation_);
    }
  }
  bool active() const override { return core_.isActive(generation_); }

 private:
  Core& core_;
  std::uint64_t generation_;
  bool hasDeadline_;
};

template <class T, class Operation>
BlockingWorkExecutor::PermitWork ScanIOBroker::makeWorkItem(std::shared_ptr<Core> core, std::uint64_t generation,
                                                            bool hasDeadline, Operation operation,
                                                            std::shared_ptr<ScanIOResultSignal<T>> signal) {
  return [core = std::move(core), generation, hasDeadline, operation = std::optional<Operation>(std::move(operation)),
          signal = std::move(signal)](BlockingWorkExecutor::Permit permit) mutable {
    std::optional<typename ScanIOResult<T>::Value> value;
    {
      const Control control(*core, generation, hasDeadline);
      if constexpr (std::is_void_v<T>) {
        (*operation)(control);
        value.emplace();
      } else {
        value.emplace((*operation)(control));
      }
    }
    operation.reset();  // what the operation captured goes before its caller hears back
    Core::Finish finished = core->finish(generation);
    permit.release();  // held exactly as long as the blocking call
    core.reset();
    if (finished.physicalCompletion) {
      finished.physicalCompletion();
    }
    if (finished.wasActive) {
      signal->deliver(ScanIOResult<T>::withValue(std::move(*value)));
    }
  };
}

template <class T, class Operation>
void ScanIOBroker::start(const std::shared_ptr<ScanIOResultSignal<T>>& signal, std::optional<double> timeoutOverride,
                         std::move_only_function<void()> physicalCompletion, Operation operation) {
  const bool hasDeadline = timeoutOverride.has_value() || !core_->policy().isLocal();
  if (const auto generation = core_->admit(signal, timeoutOverride, std::move(physicalCompletion))) {
    core_->submit(*signal, *generation, makeWorkItem(core_, *generation, hasDeadline, std::move(operation), signal));
  }
}

template <ScanIOOperation Operation>
ScanIOResult<ScanIOOperationResult<Operation>> ScanIOBroker::perform(
    std::stop_token stop, std::optional<double> timeoutOverride,
    std::move_only_function<void()> physicalCompletion, Operation operation) {
  using T = ScanIOOperationResult<Operation>;
  auto waiter = std::make_shared<ScanIOResultWaiter<T>>();
  auto signal = std::make_shared<ScanIOResultSignal<T>>(
      [waiter](ScanIOResult<T> result) { waiter->put(std::move(result)); });
  const std::stop_callback onStop(stop, [&signal] { signal->cancel(); });
  start(signal, timeoutOverride, std::move(physicalCompletion), std::move(operation));
  return waiter->wait();
}

template <ScanIOOperation Operation>
void ScanIOBroker::performThen(std::stop_token stop, std::optional<double> timeoutOverride,
                               std::move_only_function<void()> physicalCompletion, Operation operation,
                               Executor& replyQueue, ScanIOCompletion<Operation> completion) {
  using T = ScanIOOperationResult<Operation>;
  struct CancelCall {
    std::weak_ptr<ScanIOResultSignal<T>> signal;
    void operator()() const {
      if (const auto call = signal.lock()) {
        call->cancel();
      }
    }
  };
  // The stop callback stays registered until the answer has run on the caller's queue: it goes
  // with the posted reply, so it is never destroyed from inside its own run.
  using StopWatch = std::optional<std::stop_callback<CancelCall>>;
  auto stopWatch = std::make_shared<StopWatch>();
  auto signal = std::make_shared<ScanIOResultSignal<T>>(
      [&replyQueue, completion = std::move(completion), stopWatch](ScanIOResult<T> result) mutable {
        replyQueue.post([completion = std::move(completion), result = std::move(result),
                         stopWatch = std::move(stopWatch)]() mutable { completion(std::move(result)); });
      });
  stopWatch->emplace(std::move(stop), CancelCall{signal});
  start(signal, timeoutOverride, std::move(physicalCompletion), std::move(operation));
}

}  // namespace quorrel
