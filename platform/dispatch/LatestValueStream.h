#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace quorrel {

// A stream that holds at most one undelivered value, the newest: a producer never waits for a
// slow reader, whose next read simply skips what it missed. Shared between the two sides through
// std::shared_ptr.
template <class T>
class LatestValueStream {
 public:
  LatestValueStream() = default;
  LatestValueStream(const LatestValueStream&) = delete;
  LatestValueStream& operator=(const LatestValueStream&) = delete;

  // Replaces any undelivered value; true when one was displaced. Ignored (false) after finish().
  bool publish(T value);

  // The undelivered value, waiting for one; nullopt once the stream is finished and empty, or
  // when `stop` was requested first.
  std::optional<T> next(std::stop_token stop = {});

  // Ends the stream; a value not yet taken can still be read.
  void finish();

  // How many published values were displaced before anyone took them.
  std::uint64_t displacedCount() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<T> value_;
  bool finished_ = false;
  std::uint64_t displacedCount_ = 0;
};

template <class T>
bool LatestValueStream<T>::publish(T value) {
  std::optional<T> displaced;  // destroyed after the lock
  std::lock_guard lock(mutex_);
  if (finished_) {
    return false;
  }
  displaced = std::exchange(value_, std::move(value));
  if (displaced) {
    ++displacedCount_;
  }
  changed_.notify_all();
  return displaced.has_value();
}

template <class T>
std::optional<T> LatestValueStream<T>::next(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, stop, [&] { return value_.has_value() || finished_; });
  return std::exchange(value_, std::nullopt);
}

template <class T>
void LatestValueStream<T>::finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

template <class T>
std::uint64_t LatestValueStream<T>::displacedCount() const {
  std::lock_guard lock(mutex_);
  return displacedCount_;
}

}  // namespace quorrel
