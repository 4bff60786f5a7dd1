/*
 * Adds a column browser factory to a set of slot factories, with its hooks filled once and handed
 * to each view it creates.
 */
#include "Quorrel/viewer/ui/ViewerColumnBrowserSlot.h"

#include <utility>

#include "Quorrel/browsers/ui/ColumnBrowserView.h"
#include "Quorrel/preferences/PreferenceSession.h"

namespace quorrel {

ViewerSlotFactories withViewerColumnBrowser(ViewerSlotFactories factories, Executor& mainQueue,
                                            std::shared_ptr<QuickLookCoordinator> quickLook, DistributionMode distribution,
                                            std::function<InvestigationPresentationState()> investigation) {
  ColumnBrowserHooks hooks;
  hooks.investigation = std::move(investigation);
  // Without a coordinator the preview hook stays empty; otherwise the hook shares ownership of it.
  if (quickLook) {
    hooks.preview = [quickLook](const std::string& path) { quickLook->preview(path); };
  }
  hooks.actionKinds = DistributionCapabilities::of(distribution).availableActionKinds();
  hooks.isReadOnlyModeEnabled = [] { return isReadOnlyModeEnabled(); };
  // The queue is captured by reference, so it must outlive the returned factories and their
  // copies.
  factories.columnBrowser = [&mainQueue, hooks = std::move(hooks)](ViewerViewModel& model, QWidget* parent) -> QWidget* {
    return new ColumnBrowserView(mainQueue, model, hooks, parent);
  };
  return factories;
}

}  // namespace quorrel
