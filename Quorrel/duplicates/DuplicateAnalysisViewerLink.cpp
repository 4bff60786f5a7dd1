/*
 * Swaps the weakly held viewer and moves the change subscription to the new one, doing nothing
 * when the identity is the same.
 */
#include "Quorrel/duplicates/DuplicateAnalysisViewerLink.h"

namespace quorrel {

void DuplicateAnalysisViewerLink::bind(const std::shared_ptr<DuplicateAnalysisViewer>& viewer) {
  const std::optional<Uuid> identity = viewer ? std::optional(viewer->viewerInstanceID()) : std::nullopt;
  if (identity == boundIdentity_) {
    return;
  }
  // Emitted before the fields below change, so observers hear of it while the old binding still
  // stands.
  objectWillChange.emit();
  boundIdentity_ = identity;
  viewer_ = viewer;
  forwarding_.reset();
  if (viewer) {
    forwarding_ = viewer->viewerWillChange().subscribe([this] { objectWillChange.emit(); });
  }
}

}  // namespace quorrel
