#pragma once

#include "platform/dispatch/Executor.h"
#include "platform/invariant/Invariant.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace quorrel {

// A first-in-first-out channel from any number of producers to one consumer that holds at most
// `capacity` values: a producer waits while it is full, so it cannot run ahead of its consumer.
// Blocked producers are admitted oldest first, each as soon as the consumer takes a value.
//
// Either side may end the channel: finish() (the producer is done; the consumer still drains
// what is queued) or cancel() (queued values are dropped). Both refuse later and waiting sends
// and wake a waiting receive, so neither side is ever left blocked. Shared between the sides
// through std::shared_ptr.
template <class T>
class BoundedChannel {
 public:
  // The channel's fill after a change. `senderStartedWaiting` marks the change in which a
  // producer found the channel full and began to wait.
  struct Levels {
    std::size_t queued = 0;
    std::size_t waitingSenders = 0;
    bool senderStartedWaiting = false;
    bool operator==(const Levels&) const = default;
  };
  // Told the levels after every change to them: a value queued or taken, a producer starting or
  // giving up a wait, finish(), and a cancel() that changed something. A value handed straight
  // to a waiting receiver changes no level and is not reported. Runs under the channel's lock,
  // so it must not call back into the channel.
  using Observer = std::move_only_function<void(const Levels&)>;
  // Runs on a producer's thread each time it finds the channel full, after the observer heard of
  // it and before the producer waits; outside the lock, so it may use the channel.
  using SenderWaitHook = std::move_only_function<void()>;
  using ReceiveHandler = std::move_only_function<void(std::optional<T>)>;

  // A capacity of 0 is taken as 1.
  explicit BoundedChannel(std::size_t capacity, Observer observer = {}, SenderWaitHook senderWillWait = {});
  BoundedChannel(const BoundedChannel&) = delete;
  BoundedChannel& operator=(const BoundedChannel&) = delete;

  // True when the value was taken (queued or handed to the consumer); false, with the value
  // dropped, when the channel was or became finished or cancelled, or `stop` was requested
  // while waiting for room.
  bool send(T value, std::stop_token stop = {});

  // The oldest value, waiting for one while the channel is empty; nullopt once it is finished
  // and drained, when it is cancelled, or when `stop` was requested first. One receive (blocking
  // or posted) at a time: a second one while another waits stops the process.
  std::optional<T> receive(std::stop_token stop = {});

  // Like receive(), without blocking the caller: the next value, or nullopt at the end, is
  // passed to `handler` on `executor`, which must outlive the wait. A handler still waiting when
  // the channel is destroyed is dropped uncalled.
  void receiveAsync(Executor& executor, ReceiveHandler handler);

  void finish();
  void cancel();

  bool isCancelled() const;
  std::size_t size() const;  // values queued
  bool hasWaitingReceiver() const;  // a receive, blocking or posted, waits for a value

 private:
  enum class SenderState { waiting, accepted, refused };
  // Each blocked send waits on its own condition, so that admitting one wakes only that one: with
  // many senders blocked, waking them all to find one admitted costs more than the work itself.
  struct WaitingSender {
    T* value;  // the blocked send's own argument, moved into the queue on admission
    SenderState state = SenderState::waiting;
    std::condition_variable_any decided;
  };
  struct AsyncReceiver {
    Executor* executor;
    ReceiveHandler handler;
  };

  T takeFront();
  void endWaits(std::unique_lock<std::mutex>& lock);
  void report(bool senderStartedWaiting);
  static void deliver(AsyncReceiver receiver, std::optional<T> value);

  const std::size_t capacity_;
  Observer observer_;
  SenderWaitHook senderWillWait_;
  mutable std::mutex mutex_;
  std::condition_variable_any received_;  // the blocking receive waits on it
  std::deque<T> queue_;
  std::deque<WaitingSender*> waitingSenders_;  // oldest first
  bool receiverWaiting_ = false;               // a blocking receive waits for a value
  std::optional<T> handedOver_;                // given to that receive, which has not woken yet
  std::optional<AsyncReceiver> asyncReceiver_;
  bool finished_ = false;
  bool cancelled_ = false;
};

template <class T>
BoundedChannel<T>::BoundedChannel(std::size_t capacity, Observer observer, SenderWaitHook senderWillWait)
    : capacity_(std::max<std::size_t>(capacity, 1)),
      observer_(std::move(observer)),
      senderWillWait_(std::move(senderWillWait)) {}

template <class T>
bool BoundedChannel<T>::send(T value, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (finished_) {
    return false;
  }
  if (receiverWaiting_) {
    receiverWaiting_ = false;
    handedOver_ = std::move(value);
    received_.notify_one();
    return true;
  }
  if (asyncReceiver_) {
    AsyncReceiver receiver = std::move(*asyncReceiver_);
    asyncReceiver_.reset();
    lock.unlock();
    deliver(std::move(receiver), std::move(value));
    return true;
  }
  if (queue_.size() < capacity_) {
    queue_.push_back(std::move(value));
    report(false);
    return true;
  }
  WaitingSender self{.value = &value, .state = SenderState::waiting, .decided = {}};
  waitingSenders_.push_back(&self);
  report(true);
  if (senderWillWait_) {
    lock.unlock();
    senderWillWait_();
    lock.lock();
  }
  self.decided.wait(lock, stop, [&] { return self.state != SenderState::waiting; });
  if (self.state == SenderState::waiting) {  // stopped before it was admitted or refused
    std::erase(waitingSenders_, &self);
    report(false);
    return false;
  }
  return self.state == SenderState::accepted;
}

template <class T>
std::optional<T> BoundedChannel<T>::receive(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  requireInvariant(!receiverWaiting_ && !asyncReceiver_,
                   "a second receiver waited on a bounded channel");
  if (!queue_.empty()) {
    return takeFront();
  }
  if (finished_) {
    return std::nullopt;
  }
  receiverWaiting_ = true;
  received_.wait(lock, stop, [&] { return handedOver_.has_value() || finished_; });
  receiverWaiting_ = false;
  return std::exchange(handedOver_, std::nullopt);
}

template <class T>
void BoundedChannel<T>::receiveAsync(Executor& executor, ReceiveHandler handler) {
  std::unique_lock lock(mutex_);
  requireInvariant(!receiverWaiting_ && !asyncReceiver_,
                   "a second receiver waited on a bounded channel");
  if (queue_.empty() && !finished_) {
    asyncReceiver_ = AsyncReceiver{&executor, std::move(handler)};
    return;
  }
  std::optional<T> value;
  if (!queue_.empty()) {
    value = takeFront();
  }
  lock.unlock();
  deliver(AsyncReceiver{&executor, std::move(handler)}, std::move(value));
}

template <class T>
void BoundedChannel<T>::finish() {
  std::unique_lock lock(mutex_);
  if (finished_) {
    return;
  }
  finished_ = true;
  endWaits(lock);
}

template <class T>
void BoundedChannel<T>::cancel() {
  std::deque<T> dropped;  // destroyed after the lock
  std::unique_lock lock(mutex_);
  cancelled_ = true;
  if (finished_ && queue_.empty() && !handedOver_) {
    return;  // nothing left to drop or wake
  }
  finished_ = true;
  dropped.swap(queue_);
  handedOver_.reset();
  endWaits(lock);
}

template <class T>
bool BoundedChannel<T>::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

template <class T>
std::size_t BoundedChannel<T>::size() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

template <class T>
bool BoundedChannel<T>::hasWaitingReceiver() const {
  std::lock_guard lock(mutex_);
  return receiverWaiting_ || asyncReceiver_.has_value();
}

// Under the lock: takes the oldest value and lets the oldest blocked sender into the room.
template <class T>
T BoundedChannel<T>::takeFront() {
  T value = std::move(queue_.front());
  queue_.pop_front();
  if (!waitingSenders_.empty()) {
    WaitingSender* admitted = waitingSenders_.front();
    waitingSenders_.pop_front();
    queue_.push_back(std::move(*admitted->value));
    admitted->state = SenderState::accepted;
    admitted->decided.notify_one();
  }
  report(false);
  return value;
}

// Under the lock, once finished_ is set: refuses every blocked sender and wakes the receiver.
template <class T>
void BoundedChannel<T>::endWaits(std::unique_lock<std::mutex>& lock) {
  for (WaitingSender* sender : waitingSenders_) {
    sender->state = SenderState::refused;
    sender->decided.notify_one();
  }
  waitingSenders_.clear();
  std::optional<AsyncReceiver> receiver = std::exchange(asyncReceiver_, std::nullopt);
  report(false);
  received_.notify_one();
  lock.unlock();
  if (receiver) {
    deliver(std::move(*receiver), std::nullopt);
  }
}

template <class T>
void BoundedChannel<T>::report(bool senderStartedWaiting) {
  if (observer_) {
    observer_(Levels{queue_.size(), waitingSenders_.size(), senderStartedWaiting});
  }
}

template <class T>
void BoundedChannel<T>::deliver(AsyncReceiver receiver, std::optional<T> value) {
  receiver.executor->post(
      [handler = std::move(receiver.handler), value = std::move(value)]() mutable {
        handler(std::move(value));
      });
}

}  // namespace quorrel
