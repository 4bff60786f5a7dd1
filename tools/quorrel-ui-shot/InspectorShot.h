#pragma once

#include <QPixmap>

#include <expected>
#include <string>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The item inspector of a viewer shot's model, opened on its selection (or, without one, as its
// empty window) and drawn once its state settled; the shot's size applies to it.
std::expected<QPixmap, std::string> renderInspectorWindow(ViewerViewModel& model, const ShotRequest& request);

}  // namespace quorrel
