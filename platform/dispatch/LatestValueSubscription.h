#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "platform/dispatch/LatestValueStream.h"

namespace quorrel {

// The reader's end of a LatestValueStream. A reader that goes away, cancels, or is stopped while
// it waits ends the stream, so the producer's termination handler learns that it left; a reader
// that merely stops reading costs the producer one slot and never holds it up.
template <class T>
class LatestValueSubscription {
 public:
  explicit LatestValueSubscription(std::shared_ptr<LatestValueStream<T>> stream) : stream_(std::move(stream)) {}
  ~LatestValueSubscription() { cancel(); }
  LatestValueSubscription(LatestValueSubscription&& other) noexcept = default;
  LatestValueSubscription& operator=(LatestValueSubscription&& other) noexcept {
    if (this != &other) {
      cancel();
      stream_ = std::move(other.stream_);
    }
    return *this;
  }
  LatestValueSubscription(const LatestValueSubscription&) = delete;
  LatestValueSubscription& operator=(const LatestValueSubscription&) = delete;

  // The newest value not yet taken, waiting for one; nullopt at the end of the stream. A stop
  // request while waiting ends the stream as cancel() does.
  std::optional<T> next(std::stop_token stop = {}) {
    if (!stream_) {
      return std::nullopt;
    }
    std::optional<T> value = stream_->next(stop);
    if (!value && stop.stop_requested()) {
      cancel();
    }
    return value;
  }

  // Like next(), without blocking: the newest value, or nullopt at the end, goes to `handler` on
  // `executor` (see LatestValueStream::nextAsync). The handler may own this subscription and
  // read on from there; ending the stream, from any thread, hands it nullopt.
  void nextAsync(Executor& executor, typename LatestValueStream<T>::ReceiveHandler handler) {
    if (stream_) {
      stream_->nextAsync(executor, std::move(handler));
    } else {
      executor.post([handler = std::move(handler)]() mutable { handler(std::nullopt); });
    }
  }

  // The newest value not yet taken, if any, without waiting.
  std::optional<T> tryNext() { return stream_ ? stream_->tryNext() : std::nullopt; }

  // Stops listening; any thread, any number of times.
  void cancel() {
    if (stream_) {
      stream_->cancel();
    }
  }

 private:
  std::shared_ptr<LatestValueStream<T>> stream_;  // null once moved from
};

}  // namespace quorrel
