/*
 * Fills the file browser slot with a function that builds the file list pane for a given model.
 * The pane gets its executors, clock, settings and notifications from the captured services, and
 * its hooks reach the model through a weak pointer. The main queue, clock and notification centre
 * are held by reference, so they must outlive the returned factories.
 */
#include "Quorrel/viewer/content/ui/ViewerFileBrowserSlot.h"

#include <utility>

#include "Quorrel/viewer/browsers/ui/FileTreeSidePaneView.h"
#include "Quorrel/viewer/content/ViewerCommands.h"
#include "Quorrel/viewer/content/ViewerInvestigationPresentation.h"
#include "Quorrel/viewer/content/ui/ViewerItemMenu.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {

ViewerSlotFactories withViewerFileBrowser(ViewerSlotFactories factories, ViewerFileBrowserServices services) {
  factories.fileBrowser = [services = std::move(services)](ViewerViewModel& model, QWidget* parent) -> QWidget* {
    std::function<void(const std::string&)> preview;
    if (services.quickLook) {
      // Captures the shared pointer itself, so the coordinator lives as long as any hook that can
      // call it.
      preview = [quickLook = services.quickLook](const std::string& path) { quickLook->preview(path); };
    }
    const std::weak_ptr<ViewerViewModel> viewer = model.weak_from_this();
    FileTreeSidePaneHooks hooks;
    hooks.investigation = services.investigation ? services.investigation : viewerInvestigationPresentation(viewer);
    // Copied, not moved, since the menu environment below needs the same function.
    hooks.preview = preview;
    hooks.focusRequestNotification = std::string(ViewerCommands::focusFileListNotification);
    // Does nothing if the model is gone by the time an action is chosen.
    hooks.onContextMenu = [viewer](ActionRequest request) {
      if (const auto live = viewer.lock()) {
        live->fileActions().requestAction(std::move(request));
      }
    };
    hooks.menuEnvironment =
        viewerMenuEnvironment(viewer, DistributionCapabilities::of(services.distribution).includesFinderCompression, preview);
    return new FileTreeSidePaneView(
        {services.mainQueue, ComputeExecutor::shared(), services.clock, services.settings, services.notifications}, model,
        std::move(hooks), services.placement, parent, /*showsBottomPathChain=*/false);
  };
  return factories;
}

}  // namespace quorrel
