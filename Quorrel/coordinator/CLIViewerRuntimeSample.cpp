#include "Quorrel/coordinator/CLIViewerRuntimeSample.h"

namespace quorrel {
namespace {

// Two references to one object, or both to none, share their owner; a freed object's identity is
// never taken by a new one while a weak reference to it exists.
bool isSameObject(const std::weak_ptr<const void>& left, const std::weak_ptr<const void>& right) {
  return !left.owner_before(right) && !right.owner_before(left);
}

}  // namespace

bool CLIViewerRuntimeSample::describesSameRuntime(const CLIViewerRuntimeSample& other) const {
  const bool sameViewer = viewerInstanceID.has_value() == other.viewerInstanceID.has_value() &&
                          (!viewerInstanceID || isSameObject(*viewerInstanceID, *other.viewerInstanceID));
  return isSameObject(actorObjectID, other.actorObjectID) && scanGeneration == other.scanGeneration && sameViewer;
}

}  // namespace quorrel
