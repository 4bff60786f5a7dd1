/*
 * Mirrors a tracker's active and last resolved intervals into two observable fields that start out
 * empty.
 */
#include "Quorrel/viewer/model/ViewerAccessWait.h"

namespace quorrel {

ViewerAccessWait::ViewerAccessWait(ObjectWillChange& willChange)
    : active(willChange, std::nullopt), lastResolved(willChange, std::nullopt) {}

void ViewerAccessWait::observe(const AccessWaitTracker& tracker) {
  // Both old tokens are released before either new observation starts. The handlers capture this,
  // so the object must outlive them.
  activeToken_.reset();
  lastResolvedToken_.reset();
  activeToken_ = tracker.observeActive(
      [this](const std::optional<AccessWaitTracker::Interval>& interval) { active.set(interval); });
  lastResolvedToken_ = tracker.observeLastResolved(
      [this](const std::optional<AccessWaitTracker::Interval>& interval) { lastResolved.set(interval); });
}

}  // namespace quorrel
