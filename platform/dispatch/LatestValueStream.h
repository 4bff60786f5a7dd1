#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace quorrel {

// A stream that holds at most one undelivered value, the newest: a producer never waits for a
// slow reader, whose next read simply skips what it missed. Shared between the two sides through
// std::shared_ptr; the reader usually holds it through a LatestValueSubscription.
//
// Either side may end it: the producer with finish() (a value not yet taken can still be read),
// the reader with cancel() (it stops listening; the value is dropped). Whichever comes first runs
// the termination handler, once, so a producer learns that nobody listens any more.
template <class T>
class LatestValueStream {
 public:
  using TerminationHandler = std::move_only_function<void()>;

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
  void end(bool dropValue);

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<T> value_;
  bool ended_ = false;
  TerminationHandler onTermination_;
  std::uint64_t displacedCount_ = 0;
};

template <class T>
std::optional<T> LatestValueStream<T>::publish(T value) {
  std::unique_lock lock(mutex_);
  if (ended_) {
    return std::nullopt;
  }
  std::optional<T> displaced = std::exchange(value_, std::move(value));
  if (displaced) {
    ++displacedCount_;
  }
  changed_.notify_all();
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
    changed_.notify_all();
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
