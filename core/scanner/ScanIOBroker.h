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
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/scanner/DirectoryWorkerPermitPool.h"
#include "core/scanner/ScanIOControl.h"
#include "core/scanner/ScanIOPolicy.h"
#include "core/scanner/ScanIOResult.h"
#include "core/scanner/ScanIOResultSignal.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/OneShotTimer.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

template <class Operation>
concept ScanIOOperation = std::move_constructible<Operation> && std::invocable<Operation&, const ScanIOControl&>;

template <class Operation>
using ScanIOOperationResult = std::invoke_result_t<Operation&, const ScanIOControl&>;

// Runs blocking file-system calls that could hang (a vanished network volume, a stuck disk) so
// that no caller waits past its deadline. A call (the operation) runs on the broker's own worker
// queue while the caller waits for the first of: the operation returns, the deadline passes, the
// caller's stop is requested. A call that outlives its deadline is abandoned, not killed: it
// keeps running and keeps its permit of the process-wide pool until it really returns, and the
// broker moves on to a fresh worker queue so that later calls do not queue behind it.
//
// One call at a time: a second concurrent call, or a call while the pool has no free permit, is
// refused at once with workerBudgetExhausted instead of waiting.
//
// A call costs no thread creation while the worker queue's thread is warm, one small allocation
// (the work item) and a mutex and condition-variable hand-over; a deadline re-arms the timer only
// when it would fire later than the new deadline.
class ScanIOBroker {
 public:
  static constexpr std::string_view defaultWorkerQueueLabelPrefix = "quorrel.scanner.scan-io.";

  // Worker queues are labelled `workerQueueLabelPrefix` followed by a fresh UUID.
  explicit ScanIOBroker(ScanIOPolicy policy, Clock& clock = Clock::system(),
                        std::string_view workerQueueLabelPrefix = defaultWorkerQueueLabelPrefix);
  // Never waits for an abandoned call; that call keeps what it needs alive until it returns.
  ~ScanIOBroker();
  ScanIOBroker(const ScanIOBroker&) = delete;
  ScanIOBroker& operator=(const ScanIOBroker&) = delete;

  // Runs `operation` on the worker queue and blocks until its result, its deadline or `stop`,
  // never later. The deadline is `timeoutOverride` when given (at least a millisecond), else the
  // policy's. `physicalCompletion` runs exactly once per call: at once when the call is refused
  // or never starts, otherwise on the worker right after the operation really returns (before
  // the value is delivered, and also when the caller was already answered). Neither closure may
  // throw; neither runs under any lock.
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

  const ScanIOPolicy& policy() const;
  // The label of the queue the next call runs on.
  std::string workerQueueLabel() const;

 private:
  class Core;
  class Control;

  template <class T, class Operation>
  static Task makeWorkItem(std::shared_ptr<Core> core, std::uint64_t generation, bool hasDeadline,
                           Operation operation, ScanIOResultSignal<T>& signal);

  // Shared with the work items, which may outlive the broker when abandoned.
  std::shared_ptr<Core> core_;
};

// Everything a call shares with the broker's worker, deadline timer and canceller.
class ScanIOBroker::Core final : public ScanIOCancellationTarget {
 public:
  Core(ScanIOPolicy policy, Clock& clock, std::string_view workerQueueLabelPrefix);

  const ScanIOPolicy& policy() const { return policy_; }
  std::string workerQueueLabel() const;

  // Takes the broker and a permit for a new call; nothing (and the signal completed as
  // workerBudgetExhausted, the physical completion run) when either is taken.
  std::optional<std::uint64_t> admit(ScanIOCallSignal& signal, std::optional<double> timeoutOverride,
                                     std::move_only_function<void()> physicalCompletion);
  // Dispatches the admitted call, or ends it as cancelled when its caller already was.
  void submit(ScanIOCallSignal& signal, std::uint64_t generation, Task workItem);
  void terminateCancelled(std::uint64_t generation) override;

  // Called by the work item once the operation returned: frees the broker when this call still
  // holds it and returns the permit. Answers whether the caller is still waiting for the value,
  // and the physical completion to run now.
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
    ScanIOCallSignal* signal = nullptr;
    std::move_only_function<void()> physicalCompletion;
    std::optional<Clock::Duration> timeout;
    bool isSubmitted = false;
  };
  // What a detach hands back, to be used after the lock is released.
  struct Detached {
    ScanIOCallSignal* signal = nullptr;
    std::move_only_function<void()> physicalCompletion;
    std::unique_ptr<SerialQueue> retiredQueue;
  };
  struct AbandonedCompletion {
    std::uint64_t generation;
    std::move_only_function<void()> physicalCompletion;
  };

  std::unique_ptr<SerialQueue> makeWorkerQueue() const;
  void submitLocked(std::uint64_t generation, Task workItem);
  void armDeadlineLocked();
  Detached detachLocked();
  void evaluateDeadline();
  static void end(Detached detached, ScanIOOutcome outcome);

  const ScanIOPolicy policy_;
  Clock& clock_;
  DirectoryWorkerPermitPool& workerPermitPool_;
  const std::string workerQueueLabelPrefix_;

  mutable std::mutex mutex_;
  std::unique_ptr<SerialQueue> workerQueue_;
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
Task ScanIOBroker::makeWorkItem(std::shared_ptr<Core> core, std::uint64_t generation, bool hasDeadline,
                                Operation operation, ScanIOResultSignal<T>& signal) {
  return [core = std::move(core), generation, hasDeadline, operation = std::optional<Operation>(std::move(operation)),
          signal = &signal]() mutable {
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
    core.reset();  // the caller may drop the broker as soon as it is answered
    if (finished.physicalCompletion) {
      finished.physicalCompletion();
    }
    if (finished.wasActive) {
      // Only the still-active call is delivered: its caller is waiting, so `signal` is alive.
      signal->deliver(ScanIOResult<T>::withValue(std::move(*value)));
    }
  };
}

template <ScanIOOperation Operation>
ScanIOResult<ScanIOOperationResult<Operation>> ScanIOBroker::perform(
    std::stop_token stop, std::optional<double> timeoutOverride,
    std::move_only_function<void()> physicalCompletion, Operation operation) {
  using T = ScanIOOperationResult<Operation>;
  ScanIOResultSignal<T> signal;
  const std::stop_callback onStop(stop, [&signal] { signal.cancel(); });
  const bool hasDeadline = timeoutOverride.has_value() || !core_->policy().isLocal();
  if (const auto generation = core_->admit(signal, timeoutOverride, std::move(physicalCompletion))) {
    core_->submit(signal, *generation, makeWorkItem(core_, *generation, hasDeadline, std::move(operation), signal));
  }
  return signal.wait();
}

}  // namespace quorrel
