#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Quorrel/coordinator/CoordinatedWindow.h"
#include "Quorrel/duplicates/DuplicateAnalysisViewer.h"
#include "Quorrel/duplicates/DuplicateAnalysisViewerLink.h"

namespace quorrel {

// The Verified Duplicates windows, one per root path, each linked to the model of the viewer open
// on that path (none while no viewer is). Main queue only.
class DuplicateAnalysisWindows {
 public:
  struct DuplicateAnalysisWindow {
    std::shared_ptr<CoordinatedWindow> window;
    std::shared_ptr<DuplicateAnalysisViewerLink> link;
  };
  using Windows = std::map<std::string, DuplicateAnalysisWindow>;

  struct Collaborators {
    // Makes the hidden window of a root path following `link`; none when headless.
    std::function<std::shared_ptr<CoordinatedWindow>(const std::string& rootPath,
                                                     std::shared_ptr<DuplicateAnalysisViewerLink> link)>
        makeWindow;
    // The model of the viewer whose root path is `rootPath`; none without one.
    std::function<std::shared_ptr<DuplicateAnalysisViewer>(const std::string& rootPath)> viewerViewModel;
    std::function<bool()> isShuttingDown;
  };

  explicit DuplicateAnalysisWindows(Collaborators collaborators);

  const Windows& duplicateAnalysisWindowControllers() const { return windows_; }
  // Shows the root's window, making it on first use.
  void showDuplicateAnalysisWindow(const std::string& rootPath);
  // Points every window's link at the current model of its root path.
  void rebindDuplicateAnalysisLinks();
  void closeDuplicateAnalysisWindow(const std::string& rootPath);
  void closeDuplicateAnalysisWindows();

 private:
  DuplicateAnalysisWindow* makeDuplicateAnalysisWindow(const std::string& rootPath);

  Collaborators collaborators_;
  Windows windows_;
  // A window's close finds the part through this, weakly.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorrel
