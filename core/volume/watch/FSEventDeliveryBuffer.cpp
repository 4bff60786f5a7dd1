/*
 * Couples one consumer to the source through a single mutex: a batch goes straight to a parked
 * reply, or is gathered until next() drains it. A reply is parked just when nothing is held, so
 * the two never coexist. Replies are taken out under the lock and run after it is released, which
 * lets them call next() again without deadlock.
 */
#include "core/volume/watch/FSEventDeliveryBuffer.h"

#include "platform/invariant/Invariant.h"

namespace quorrel {

bool FSEventDeliveryBuffer::deliver(std::vector<FSDelta> deltas, const FSEventFlags& flags) {
  std::unique_lock lock(mutex_);
  if (isClosed_) {
    return false;
  }
  if (waiter_ && holdsNothing()) {
    Reply reply = std::move(*waiter_);
    waiter_.reset();
    lock.unlock();
    reply(FSEventStreamEvent{FSEventBatch{std::move(deltas), flags}});
    return false;
  }
  const bool wasOverflowed = pending_.overflowed();
  for (FSDelta& delta : deltas) {
    pending_.add(std::move(delta));
  }
  pendingFlags_.insert(flags.begin(), flags.end());
  // Only the batch that tips the buffer over is counted and returns true; later ones in the same
  // overflow return false.
  if (!wasOverflowed && pending_.overflowed()) {
    overflowCount_ += 1;
    pendingFlags_.insert(FSEventFlag::deliveryBufferOverflow);
    return true;
  }
  return false;
}

void FSEventDeliveryBuffer::next(Reply reply) {
  std::unique_lock lock(mutex_);
  std::optional<FSEventStreamEvent> answer;
  // Order matters after a close: gathered data first, then the terminal event once, then an empty
  // answer for each further request.
  if (!holdsNothing()) {
    BoundedFSDeltaAccumulator::Drained drained = pending_.drain();
    FSEventFlags flags = std::exchange(pendingFlags_, {});
    if (drained.overflowed) {
      flags.insert(FSEventFlag::deliveryBufferOverflow);
    }
    answer = FSEventStreamEvent{FSEventBatch{std::move(drained.deltas), std::move(flags)}};
  } else if (terminalEvent_) {
    answer = std::exchange(terminalEvent_, std::nullopt);
  } else if (!isClosed_) {
    requireInvariant(!waiter_.has_value(), "a second consumer waits on a file-event delivery buffer");
    waiter_ = std::move(reply);
    return;
  }
  lock.unlock();
  reply(std::move(answer));
}

void FSEventDeliveryBuffer::close(std::optional<FSEventStreamEvent> terminal, bool keepsPending) {
  std::unique_lock lock(mutex_);
  if (isClosed_) {
    return;
  }
  isClosed_ = true;
  if (!keepsPending) {
    pending_.removeAll();
    pendingFlags_.clear();
  }
  std::optional<Reply> waiter = std::exchange(waiter_, std::nullopt);
  // A parked reply implies an empty buffer, so the terminal event can go to it directly even with
  // keepsPending.
  if (!waiter) {
    terminalEvent_ = std::move(terminal);
    return;
  }
  lock.unlock();
  (*waiter)(std::move(terminal));
}

std::int64_t FSEventDeliveryBuffer::overflowCount() const {
  std::lock_guard lock(mutex_);
  return overflowCount_;
}

}  // namespace quorrel
