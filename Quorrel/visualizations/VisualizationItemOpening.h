#pragma once

#include <string>

#include "Quorrel/viewermodel/ViewerViewModel.h"

namespace quorrel {

// What opening an item in a visualisation does (a double click, Return): a folder becomes the
// zoomed folder; anything else is shown in the file browser.
inline void openVisualizationItem(ViewerViewModel& model, const std::string& path) {
  const std::optional<IndexNodeView> node = model.node(path);
  if (node.has_value() && node->kind() == NodeKind::directory) {
    model.zoom(path);
  } else {
    model.revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::committed);
  }
}

}  // namespace quorrel
