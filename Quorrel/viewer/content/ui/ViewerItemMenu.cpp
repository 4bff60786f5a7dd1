/*
 * Builds context menus for single paths in a viewer's windows and sends the chosen action to the
 * viewer's model. The menu factory includes an environment function and calls it for each menu, so
 * the menu reflects conditions at that moment rather than at setup.
 */
#include "Quorrel/viewer/content/ui/ViewerItemMenu.h"

#include "Quorrel/viewer/model/ViewerItemRescanActions.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"

namespace quorrel {

std::function<NodeContextMenu::Environment()> viewerMenuEnvironment(const std::weak_ptr<ViewerViewModel>& model,
                                                                    bool offersCompression,
                                                                    std::function<void(const std::string& path)> preview) {
  return [weak = model, offersCompression, preview = std::move(preview)] {
    return NodeContextMenu::Environment::current(offersCompression, itemRescanActionsForViewer(weak), preview);
  };
}

ViewerItemMenuFactory viewerItemMenuFactory(const std::weak_ptr<ViewerViewModel>& model, bool offersCompression,
                                            std::function<void(const std::string& path)> preview) {
  return [weak = model, environment = viewerMenuEnvironment(model, offersCompression, std::move(preview))](
             const std::string& path, QWidget* parent) -> QMenu* {
    const auto live = weak.lock();
    // Callers must be ready for a null menu.
    if (!live) {
      return nullptr;
    }
    NodeContextMenu::Owner owner;
    owner.target = path;
    // A path the model has no node for still gets a menu, with the owner's kind left at its
    // default.
    if (const std::optional<IndexNodeView> node = live->node(path)) {
      owner.kind = node->kind();
    }
    owner.allowsRescan = true;
    // Captures the weak pointer, not the locked one, so an open menu does not keep the model
    // alive.
    owner.onRequest = [weak](ActionRequest request) {
      if (const auto alive = weak.lock()) {
        alive->fileActions().requestAction(std::move(request));
      }
    };
    return new NodeContextMenuView(NodeContextMenu(std::move(owner), environment()), parent);
  };
}

}  // namespace quorrel
