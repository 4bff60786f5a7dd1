#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/scanner/ScanIOResult.h"

namespace quorrel {

// The broker side of a call's cancellation: ends the call of `generation` as cancelled, if it is
// still the broker's active call.
class ScanIOCancellationTarget {
 public:
  virtual ~ScanIOCancellationTarget() = default;
  virtual void terminateCancelled(std::uint64_t generation) = 0;
};

// Joins one call with whoever produces its result: the worker (a value), the deadline timer
// (timed out), the canceller or the refusing broker. The first result wins, so a caller hears
// back exactly once; the result goes to the caller's delivery outside the signal's state lock. A
// cancellation returns only once the answer is delivered (by it or by whoever won), so the caller
// may drop its reply queue as soon as its stop returns.
class ScanIOCallSignal {
 public:
  virtual ~ScanIOCallSignal() = default;

  // Completes the call with an outcome that carries no value.
  virtual void complete(ScanIOOutcome outcome) = 0;

  // The caller was cancelled: marks the signal and, when the broker has admitted the call, asks
  // the broker (outside this lock) to end it.
  void cancel() {
    std::optional<Handler> handler;
    {
      std::lock_guard lock(mutex_);
      isCancelled_ = true;
      handler = std::exchange(handler_, std::nullopt);
    }
    // The broker may be gone by now (its last call answered meanwhile): then nothing is left to end.
    if (const auto target = handler ? handler->target.lock() : nullptr) {
      target->terminateCancelled(handler->generation);
    }
    // A delivery already under way on another thread finishes first.
    const std::lock_guard delivered(deliveryMutex_);
  }

  // Unless the caller was cancelled already, makes cancellation end `generation` on `target`
  // and then runs `submit` while still holding this lock, so that a cancellation can never slip
  // between the check and the submission. False when already cancelled (nothing submitted).
  template <class Submit>
  bool submitUnlessCancelled(std::weak_ptr<ScanIOCancellationTarget> target, std::uint64_t generation,
                             Submit&& submit) {
    std::lock_guard lock(mutex_);
    if (isCancelled_) {
      return false;
    }
    handler_ = Handler{std::move(target), generation};
    submit();
    return true;
  }

 protected:
  struct Handler {
    std::weak_ptr<ScanIOCancellationTarget> target;
    std::uint64_t generation;
  };

  std::mutex mutex_;
  std::optional<Handler> handler_;
  bool isCancelled_ = false;
  std::mutex deliveryMutex_;  // held while a result is handed to the caller's delivery
};

template <class T>
class ScanIOResultSignal final : public ScanIOCallSignal {
 public:
  using Delivery = std::move_only_function<void(ScanIOResult<T>)>;

  explicit ScanIOResultSignal(Delivery delivery) : delivery_(std::move(delivery)) {}

  void complete(ScanIOOutcome outcome) override { deliver(ScanIOResult<T>(outcome)); }

  void deliver(ScanIOResult<T> result) {
    const std::lock_guard delivering(deliveryMutex_);
    Delivery delivery;
    {
      std::lock_guard lock(mutex_);
      handler_.reset();
      delivery = std::exchange(delivery_, nullptr);
    }
    if (delivery) {
      delivery(std::move(result));
    }
  }

 private:
  Delivery delivery_;  // empty once the call was answered
};

// Where a blocked caller waits for its call's result (the blocking form of a brokered call).
template <class T>
class ScanIOResultWaiter {
 public:
  void put(ScanIOResult<T> result) {
    std::lock_guard lock(mutex_);
    result_.emplace(std::move(result));
    hasResult_.store(true, std::memory_order_release);
    completed_.notify_all();
  }

  ScanIOResult<T> wait() {
    // Most brokered calls return within microseconds: look for the result a little while before
    // sleeping, which spares the caller a wake-up.
    const auto stopSpinningAt = std::chrono::steady_clock::now() + kSpinBeforeSleeping;
    while (!hasResult_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < stopSpinningAt) {
      std::this_thread::yield();
    }
    std::unique_lock lock(mutex_);
    completed_.wait(lock, [this] { return result_.has_value(); });
    return std::move(*result_);
  }

 private:
  // About two thread wake-ups on a typical machine; a longer call then costs nothing more.
  static constexpr std::chrono::microseconds kSpinBeforeSleeping{50};

  std::mutex mutex_;
  std::condition_variable completed_;
  std::optional<ScanIOResult<T>> result_;
  std::atomic<bool> hasResult_{false};
};

}  // namespace quorrel
