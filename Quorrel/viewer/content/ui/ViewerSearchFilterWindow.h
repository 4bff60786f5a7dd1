#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/search/SearchFilterViewer.h"
#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"

namespace quorrel {

class ViewerViewModel;

// The Search & Filter window's face onto its viewer's model, held weakly.
std::shared_ptr<SearchFilterViewer> makeSearchFilterViewer(ViewerViewModel& model);

struct SearchFilterWindowServices {
  bool offersCompression = true;                         // the item menu's Compress, as the distribution offers it
  std::function<void(const std::string& path)> preview;  // the item menu's Quick Look
  bool bringsToFront = true;                             // false while tests run
};

// The viewer's Search & Filter window factory: one window per viewer (live or saved scan), titled
// with its root, centred at 920 × 660, remembering no frame; its results offer the viewer's item menu.
ViewerAuxiliaryWindows::Factory searchFilterWindowFactory(SearchFilterWindowServices services);

}  // namespace quorrel
