/*
 * Holds the open wait and the latest resolved one, and emits each change to its subscribers. A
 * wait begun while another is open replaces it, so the earlier id then closes nothing.
 */
#include "Quorrel/viewerwindow/AccessWaitTracker.h"

namespace quorrel {

std::uint64_t AccessWaitTracker::begin(AccessWaitKind kind) {
  active_ = Interval{++nextID_, kind, clock_.now(), std::nullopt, std::nullopt};
  activeChanged_.emit(active_);
  return nextID_;
}

void AccessWaitTracker::finish(std::uint64_t id, AccessWaitOutcome outcome) {
  if (!active_ || active_->id != id) {
    return;
  }
  Interval resolved = *active_;
  resolved.endedAt = clock_.now();
  resolved.outcome = outcome;
  lastResolved_ = resolved;
  // Emitted before active_ is cleared, so these handlers run while the wait still counts as open.
  lastResolvedChanged_.emit(lastResolved_);
  active_.reset();
  activeChanged_.emit(active_);
}

ObservationToken AccessWaitTracker::observeActive(Handler handler) const {
  handler(active_);
  return activeChanged_.subscribe(std::move(handler));
}

ObservationToken AccessWaitTracker::observeLastResolved(Handler handler) const {
  handler(lastResolved_);
  return lastResolvedChanged_.subscribe(std::move(handler));
}

}  // namespace quorrel
