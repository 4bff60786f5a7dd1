#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "core/volume/delta/BoundedFSDeltaAccumulator.h"
#include "core/volume/watch/FSEventStreamEvent.h"

namespace quorrel {

// Hands coalesced batches from the event source to its one consumer without ever making the
// source wait: a consumer that keeps up gets each batch directly; a slow one gets everything
// gathered since its last request as one batch (newest delta per path, 128 MiB budget, an
// overflow reported as deliveryBufferOverflow). Thread-safe; replies run outside the lock.
class FSEventDeliveryBuffer {
 public:
  using Reply = std::move_only_function<void(std::optional<FSEventStreamEvent>)>;

  // True when this batch overflowed the buffer. Dropped once closed.
  bool deliver(std::vector<FSDelta> deltas, const FSEventFlags& flags);
  // Answers the next event now or as soon as there is one; nothing at the end of the stream.
  // One consumer, one outstanding request.
  void next(Reply reply);
  // Ends the stream: a waiting consumer gets `terminal` (nothing ends it without an event),
  // otherwise its next request does. What was not yet taken is dropped, unless `keepsPending`:
  // then it is handed out first. Later closes do nothing.
  void close(std::optional<FSEventStreamEvent> terminal, bool keepsPending = false);

  std::int64_t overflowCount() const;

 private:
  bool holdsNothing() const { return pending_.size() == 0 && !pending_.overflowed() && pendingFlags_.empty(); }

  mutable std::mutex mutex_;
  BoundedFSDeltaAccumulator pending_;
  FSEventFlags pendingFlags_;
  std::optional<Reply> waiter_;
  std::optional<FSEventStreamEvent> terminalEvent_;
  bool isClosed_ = false;
  std::int64_t overflowCount_ = 0;
};

}  // namespace quorrel
