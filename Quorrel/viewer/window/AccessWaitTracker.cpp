/*
 * Stores each change before announcing it, so a handler that reads the changed value back finds
 * what it was told. begin() gives out the id that finish() needs to close the same interval.
 */
#include "Quorrel/viewer/window/AccessWaitTracker.h"

#include "platform/observation/ObservationSignal.h"

namespace quorrel {

struct AccessWaitTracker::Signals {
  ObservationSignal<std::optional<Interval>> activeChanged;
  ObservationSignal<std::optional<Interval>> lastResolvedChanged;
};

AccessWaitTracker::AccessWaitTracker(const Clock& clock) : clock_(clock), signals_(std::make_unique<Signals>()) {}

AccessWaitTracker::~AccessWaitTracker() = default;

std::uint64_t AccessWaitTracker::begin(AccessWaitKind kind) {
  // Counting up first makes the first id 1, so 0 names no interval.
  active_ = Interval{++nextID_, kind, clock_.now(), std::nullopt, std::nullopt};
  signals_->activeChanged.emit(active_);
  return nextID_;
}

void AccessWaitTracker::finish(std::uint64_t id, AccessWaitOutcome outcome) {
  // A late finish of a wait that begin() has replaced must not close the newer one.
  if (!active_ || active_->id != id) {
    return;
  }
  Interval resolved = *active_;
  resolved.endedAt = clock_.now();
  resolved.outcome = outcome;
  lastResolved_ = resolved;
  signals_->lastResolvedChanged.emit(lastResolved_);
  active_.reset();
  signals_->activeChanged.emit(active_);
}

ObservationToken AccessWaitTracker::observeActive(Handler handler) const {
  // The handler is called before it is moved into the subscription, which could leave it empty.
  handler(active_);
  return signals_->activeChanged.subscribe(std::move(handler));
}

ObservationToken AccessWaitTracker::observeLastResolved(Handler handler) const {
  handler(lastResolved_);
  return signals_->lastResolvedChanged.subscribe(std::move(handler));
}

}  // namespace quorrel
