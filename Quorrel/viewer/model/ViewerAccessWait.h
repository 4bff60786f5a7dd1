#pragma once

#include <optional>

#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/window/AccessWaitPresentation.h"
#include "Quorrel/viewer/window/AccessWaitTracker.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// The app's access wait as one viewer window shows it: a mirror of the app's one tracker.
// Main queue only.
class ViewerAccessWait {
 public:
  explicit ViewerAccessWait(ObjectWillChange& willChange);
  ViewerAccessWait(const ViewerAccessWait&) = delete;
  ViewerAccessWait& operator=(const ViewerAccessWait&) = delete;

  // Follows `tracker` from now on (its current values at once), in place of any earlier one.
  void observe(const AccessWaitTracker& tracker);
  std::optional<AccessWaitPresentation> presentation() const {
    return AccessWaitPresentation::derive(*active, *lastResolved);
  }

  SetterPublished<std::optional<AccessWaitTracker::Interval>, ViewerAccessWait> active;
  SetterPublished<std::optional<AccessWaitTracker::Interval>, ViewerAccessWait> lastResolved;

 private:
  // Owned here, so a handler never runs after the viewer is gone.
  ObservationToken activeToken_;
  ObservationToken lastResolvedToken_;
};

}  // namespace quorrel
