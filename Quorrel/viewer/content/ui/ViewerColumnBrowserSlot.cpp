/*
 * Fills the column browser slot with a function that builds a ColumnBrowserView for a given model.
 * The view's hooks hold the model weakly, so a menu choice made after the viewer is gone does
 * nothing. The function keeps a reference to mainQueue, which must therefore outlive the returned
 * factories.
 */
#include "Quorrel/viewer/content/ui/ViewerColumnBrowserSlot.h"

#include <utility>

#include "Quorrel/viewer/browsers/ui/ColumnBrowserView.h"
#include "Quorrel/viewer/content/ViewerInvestigationPresentation.h"
#include "Quorrel/viewer/content/ui/ViewerItemMenu.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

ViewerSlotFactories withViewerColumnBrowser(ViewerSlotFactories factories, Executor& mainQueue,
                                            std::shared_ptr<QuickLookCoordinator> quickLook,
                                            DistributionMode distribution,
                                            std::function<InvestigationPresentationState()> investigation) {
  std::function<void(const std::string&)> preview;
  // A null coordinator leaves the function empty, which is how the hooks are told there is no
  // preview.
  if (quickLook) {
    preview = [quickLook](const std::string& path) { quickLook->preview(path); };
  }
  factories.columnBrowser = [&mainQueue, preview = std::move(preview), distribution,
                             investigation = std::move(investigation)](ViewerViewModel& model,
                                                                       QWidget* parent) -> QWidget* {
    const std::weak_ptr<ViewerViewModel> viewer = model.weak_from_this();
    ColumnBrowserHooks hooks;
    // Copied rather than moved, because the slot function may run again for another viewer. When
    // unset, the filter state comes from this viewer's own model.
    hooks.investigation = investigation ? investigation : viewerInvestigationPresentation(viewer);
    hooks.onContextMenu = [viewer](ActionRequest request) {
      if (const auto live = viewer.lock()) {
        live->fileActions().requestAction(std::move(request));
      }
    };
    hooks.menuEnvironment =
        viewerMenuEnvironment(viewer, DistributionCapabilities::of(distribution).includesFinderCompression, preview);
    return new ColumnBrowserView(mainQueue, model, std::move(hooks), parent);
  };
  return factories;
}

}  // namespace quorrel
