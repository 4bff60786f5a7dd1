#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/viewer/window/NodeContextMenu.h"

class QMenu;
class QWidget;

namespace quorrel {

class ViewerViewModel;

// The environment of every item menu of a viewer's window: Read-Only Mode and Recovery as this
// run has them, Compress when the build's distribution offers it, re-scans through the viewer's
// model and previews through `preview` (none: no preview).
std::function<NodeContextMenu::Environment()> viewerMenuEnvironment(const std::weak_ptr<ViewerViewModel>& model,
                                                                    bool offersCompression,
                                                                    std::function<void(const std::string& path)> preview);

// The item menu a viewer's side windows offer on one of its paths (Quick Look, reveal, file
// actions, rescan; no zoom entries), acting on the viewer's model while it lives; none once the
// model is gone.
using ViewerItemMenuFactory = std::function<QMenu*(const std::string& path, QWidget* parent)>;
ViewerItemMenuFactory viewerItemMenuFactory(const std::weak_ptr<ViewerViewModel>& model, bool offersCompression,
                                            std::function<void(const std::string& path)> preview);

}  // namespace quorrel
