#include "Quorrel/viewerwindow/AccessWaitTracker.h"

#include <algorithm>

namespace quorrel {

std::uint64_t AccessWaitTracker::begin(AccessWaitKind kind) {
  intervals_.push_back({++nextID_, kind, clock_.now(), std::nullopt, std::nullopt});
  return nextID_;
}

void AccessWaitTracker::finish(std::uint64_t id, AccessWaitOutcome outcome) {
  const auto open = std::ranges::find(intervals_, id, &Interval::id);
  if (open != intervals_.end() && !open->outcome) {
    open->finishedAt = clock_.now();
    open->outcome = outcome;
  }
}

}  // namespace quorrel
