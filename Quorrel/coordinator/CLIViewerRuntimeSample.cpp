/*
 * Compares runtime samples by the identity of the objects they refer to, without locking the weak
 * references.
 */
#include "Quorrel/coordinator/CLIViewerRuntimeSample.h"

namespace quorrel {

// Neither owner ordering before the other means one shared control block; this holds for expired
// references too.
bool CLIViewerRuntimeSample::isSameObject(const std::weak_ptr<const void>& left, const std::weak_ptr<const void>& right) {
  return !left.owner_before(right) && !right.owner_before(left);
}

bool CLIViewerRuntimeSample::isOf(const std::shared_ptr<const void>& actor,
                                  const std::shared_ptr<const void>& viewer) const {
  return viewer && viewerInstanceID && isSameObject(*viewerInstanceID, viewer) && isSameObject(actorObjectID, actor);
}

bool CLIViewerRuntimeSample::describesSameRuntime(const CLIViewerRuntimeSample& other) const {
  // Equal presence is tested first, which makes dereferencing the other sample's viewer valid.
  const bool sameViewer = viewerInstanceID.has_value() == other.viewerInstanceID.has_value() &&
                          (!viewerInstanceID || isSameObject(*viewerInstanceID, *other.viewerInstanceID));
  return isSameObject(actorObjectID, other.actorObjectID) && scanGeneration == other.scanGeneration && sameViewer;
}

}  // namespace quorrel
