#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "platform/dispatch/Executor.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

// A stream that holds at most one undelivered value, the newest: a producer never waits for a
// slow reader, whose next read simply skips what it missed. Shared between the two sides through
// std::shared_ptr; the reader usually holds it through a LatestValueSubscription.
//
// Either side may end it: the producer with finish() (a value not yet taken can still be read),
// the reader with cancel() (it stops listening; the value is dropped). Whichever comes first runs
// the termination handler, once, so a producer learns that nobody listens any more.
template <class T>
class LatestValueStream : public std::enable_shared_from_this<LatestValueStream<T>> {
 public:
  using TerminationHandler = std::move_only_function<void()>;
  using ReceiveHandler = std::move_only_function<void(std::optional<T>)>;

  LatestValueStream() = default;
  LatestValueStream(const LatestValueStream&) = delete;
  LatestValueStream& operator=(const LatestValueStream&) = delete;

  // Replaces any undelivered value and hands back the one it displaced, if any. Ignored (nothing
  // displaced) once the stream has ended.
  std::optional<T> publish(T value);

  // The undelivered value, waiting for one; nullopt once the stream is finished and empty, once
  // it is cancelled, or when `stop` was requested first.
  std::optional<T> next(std::stop_token stop = {});
  // The undelivered value, if any, without waiting.
  std::optional<T> tryNext();

  // Like next(), without blocking the caller: once a value is there, or the stream ended, one
  // wake-up is posted to `executor`, which hands `handler` the newest value at the time it runs
  // (nullopt at the end). Values published meanwhile only replace the one it will take, so a
  // slow executor holds at most one wake-up per reader. One receive at a time; the stream must be
  // held by a std::shared_ptr, and `executor` must outlive the wait.
  void nextAsync(Executor& executor, ReceiveHandler handler);

  // The producer's end.
  void finish();
  // The reader's end: drops the undelivered value and wakes a waiting next().
  void cancel();

  // Runs `handler` when the stream ends, on the thread that calls finish() or cancel(), outside
  // the stream's lock; on a stream that has already ended it runs at once, on this thread. The
  // handler may therefore run on any thread: it should only hand work to its owner's queue.
  void onTermination(TerminationHandler handler);

  // How many published values were displaced before anyone took them.
  std::uint64_t displacedCount() const;

 private:
  struct AsyncReceiver {
    Executor* executor;
    ReceiveHandler handler;
  };

  void end(bool dropValue);
  // Posts the wake-up of a receiver taken from asyncReceiver_ once a value or the end came.
  void postWakeUp(AsyncReceiver receiver);
  void runWakeUp(ReceiveHandler handler, Executor& executor);

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<T> value_;
  bool ended_ = false;
  TerminationHandler onTermination_;
  std::optional<AsyncReceiver> asyncReceiver_;
  std::uint64_t displacedCount_ = 0;
};

template <class T>
std::optional<T> LatestValueStream<T>::publish(T value) {
  std::optional<AsyncReceiver> receiver;
  std::optional<T> displaced;
  {
    std::lock_guard lock(mutex_);
    if (ended_) {
      return std::nullopt;
    }
    displaced = std::exchange(value_, std::move(value));
    if (displaced) {
      ++displacedCount_;
    }
    changed_.notify_all();
    receiver = std::exchange(asyncReceiver_, std::nullopt);
  }
  if (receiver) {
    postWakeUp(std::move(*receiver));
  }
  return displaced;
}

template <class T>
std::optional<T> LatestValueStream<T>::next(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, stop, [&] { return value_.has_value() || ended_; });
  return std::exchange(value_, std::nullopt);
}

template <class T>
std::optional<T> LatestValueStream<T>::tryNext() {
  std::lock_guard lock(mutex_);
  return std::exchange(value_, std::nullopt);
}

template <class T>
void LatestValueStream<T>::nextAsync(Executor& executor, ReceiveHandler handler) {
  {
    std::lock_guard lock(mutex_);
    requireInvariant(!asyncReceiver_, "a second posted receive waited on a latest-value stream");
    if (!value_ && !ended_) {
      asyncReceiver_ = AsyncReceiver{&executor, std::move(handler)};
      return;
    }
  }
  postWakeUp(AsyncReceiver{&executor, std::move(handler)});
}

template <class T>
void LatestValueStream<T>::postWakeUp(AsyncReceiver receiver) {
  receiver.executor->post([self = this->shared_from_this(), executor = receiver.executor,
                           handler = std::move(receiver.handler)]() mutable {
    self->runWakeUp(std::move(handler), *executor);
  });
}

template <class T>
void LatestValueStream<T>::runWakeUp(ReceiveHandler handler, Executor& executor) {
  std::optional<T> value;
  {
    std::unique_lock lock(mutex_);
    if (!value_ && !ended_) {  // a tryNext() took it meanwhile: wait for the next one
      asyncReceiver_ = AsyncReceiver{&executor, std::move(handler)};
      return;
    }
    value = std::exchange(value_, std::nullopt);
  }
  handler(std::move(value));
}

template <class T>
void LatestValueStream<T>::finish() {
  end(false);
}

template <class T>
void LatestValueStream<T>::cancel() {
  end(true);
}

template <class T>
void LatestValueStream<T>::end(bool dropValue) {
  std::optional<T> dropped;  // both destroyed after the lock
  TerminationHandler handler;
  std::optional<AsyncReceiver> receiver;
  {
    std::lock_guard lock(mutex_);
    if (dropValue) {
      dropped = std::exchange(value_, std::nullopt);
    }
    if (ended_) {
      return;
    }
    ended_ = true;
    handler = std::exchange(onTermination_, nullptr);
    receiver = std::exchange(asyncReceiver_, std::nullopt);
    changed_.notify_all();
  }
  if (receiver) {
    postWakeUp(std::move(*receiver));
  }
  if (handler) {
    handler();
  }
}

template <class T>
void LatestValueStream<T>::onTermination(TerminationHandler handler) {
  {
    std::lock_guard lock(mutex_);
    if (!ended_) {
      onTermination_ = std::move(handler);
      return;
    }
  }
  handler();
}

template <class T>
std::uint64_t LatestValueStream<T>::displacedCount() const {
  std::lock_guard lock(mutex_);
  return displacedCount_;
}

}  // namespace quorrel
