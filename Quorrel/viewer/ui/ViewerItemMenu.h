#pragma once

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QWidget;

namespace quorrel {

class ViewerViewModel;

// The item menu a viewer's side windows offer on one of its paths (Quick Look, reveal, file
// actions, rescan; no zoom entries), acting on the viewer's model while it lives; none once the
// model is gone.
using ViewerItemMenuFactory = std::function<QMenu*(const std::string& path, QWidget* parent)>;
ViewerItemMenuFactory viewerItemMenuFactory(const std::weak_ptr<ViewerViewModel>& model, bool offersCompression,
                                            std::function<void(const std::string& path)> preview);

}  // namespace quorrel
