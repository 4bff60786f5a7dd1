#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/agesize/AgeSizeAnalysisViewer.h"
#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

class ViewerViewModel;

// The Age & Size window's face onto its viewer's model, held weakly: once the viewer is gone it
// reads as an empty, incomplete viewer and asks nothing.
std::shared_ptr<AgeSizeAnalysisViewer> makeAgeSizeAnalysisViewer(ViewerViewModel& model);

struct AgeSizeAnalysisWindowServices {
  // Where the one frame shared by the Age & Size windows of all viewers is kept; none: nowhere.
  std::shared_ptr<UserDefaults> frames;
  bool offersCompression = true;  // the item menu's Compress, as the distribution offers it
  std::function<void(const std::string& path)> preview;  // the item menu's Quick Look
};

// The viewer's Age & Size window factory: one window per viewer, placed at the shared frame
// "Quorrel.AgeSizeAnalysis" fitted to its screen (else centred at 980 × 760) and remembered as it
// moves; its outlier lists offer the viewer's item menu.
ViewerAuxiliaryWindows::Factory ageSizeAnalysisWindowFactory(AgeSizeAnalysisWindowServices services);

}  // namespace quorrel
