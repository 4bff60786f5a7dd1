#pragma once

#include <string>

#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

// What opening an item in the sunburst or icicle does (a double click, Return): a folder becomes
// the zoomed folder; anything else is shown in the file browser.
inline void openVisualizationItem(ViewerViewModel& model, const std::string& path) {
  const std::optional<IndexNodeView> node = model.node(path);
  if (node.has_value() && node->kind() == NodeKind::directory) {
    model.navigation().zoom(path);
  } else {
    model.navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::committed);
  }
}

// What browsing an item from the treemap does (a double click, Return): a folder opens in the file
// browser below while the map keeps its scope (Zoom to narrows the map); anything else is shown in
// the file browser.
inline void browseVisualizationItem(ViewerViewModel& model, const std::string& path) {
  const std::optional<IndexNodeView> node = model.node(path);
  if (node.has_value() && node->kind() == NodeKind::directory) {
    model.navigation().browseDirectory(path);
  } else {
    model.navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::committed);
  }
}

}  // namespace quorrel
