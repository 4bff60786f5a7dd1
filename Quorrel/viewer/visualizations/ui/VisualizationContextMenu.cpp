/*
 * Builds the menu for one path from the model's current node, the target's flags and an
 * environment. The callbacks hold the model weakly, so a menu left open does not keep it alive;
 * once it is gone, a request or a zoom does nothing.
 */
#include "Quorrel/viewer/visualizations/ui/VisualizationContextMenu.h"

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/viewer/model/ViewerItemRescanActions.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

NodeContextMenu VisualizationContextMenu::make(const std::shared_ptr<ViewerViewModel>& model, const Target& target,
                                               const std::function<NodeContextMenu::Environment()>& environment) {
  // The model is used at once, so it must not be null. A path without a node still gets a menu,
  // only without a kind.
  const std::optional<IndexNodeView> node = model->node(target.path);
  const std::weak_ptr<ViewerViewModel> viewer = model;
  NodeContextMenu::Owner owner{.target = target.path,
                               .kind = node.has_value() ? std::optional(node->kind()) : std::nullopt,
                               .allowsRescan = target.allowsRescan,
                               .representsAIModelStorage = target.representsAIModelStorage,
                               .onRequest =
                                   [viewer](ActionRequest request) {
                                     if (const auto live = viewer.lock()) {
                                       live->fileActions().requestAction(std::move(request));
                                     }
                                   },
                               .onZoomToDirectory = {}};
  if (target.offersZoom) {
    owner.onZoomToDirectory = [viewer](const std::string& folder) {
      if (const auto live = viewer.lock()) {
        live->navigation().zoom(folder);
      }
    };
  }
  // An empty function selects the defaults. A given one is called once for each menu, so its
  // answer is as fresh as the menu.
  NodeContextMenu::Environment current =
      environment ? environment()
                  : NodeContextMenu::Environment::current(
                        DistributionCapabilities::current().includesFinderCompression,
                        itemRescanActionsForViewer(viewer), {});
  return NodeContextMenu(std::move(owner), std::move(current));
}

}  // namespace quorrel
