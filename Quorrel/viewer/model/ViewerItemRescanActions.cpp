/*
 * Builds the callbacks through which item views ask about and start a re-scan, each locking the
 * weak viewer anew per call so that holding the callbacks never keeps it alive.
 */
#include "Quorrel/viewer/model/ViewerItemRescanActions.h"

#include <utility>

#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

ItemRescanEnvironmentActions itemRescanActionsForViewer(std::weak_ptr<ViewerViewModel> viewer) {
  ItemRescanEnvironmentActions actions;
  actions.availability = [viewer](const std::string& path) {
    const auto model = viewer.lock();
    return model && model->rescans().canRescan(path);
  };
  actions.rescanAction = [viewer](const std::string& path) {
    if (const auto model = viewer.lock()) {
      model->rescans().rescanItem(path);
    }
  };
  // Moved only in this last capture, because the lambdas above still copy from it.
  actions.titleAction = [viewer = std::move(viewer)](const std::string& path) {
    const auto model = viewer.lock();
    return model ? model->rescans().rescanActionTitle(path) : std::string("Re-scan This Folder");
  };
  return actions;
}

}  // namespace quorrel
