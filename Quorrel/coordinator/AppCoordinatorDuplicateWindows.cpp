/*
 * Keeps at most one duplicate analysis window for a root path and points its link at the viewer
 * open on that path. Showing reuses the entry in duplicateAnalysisWindowControllers_ or makes one,
 * then binds and raises it. An entry leaves the map through the window's own close callback or
 * through closeDuplicateAnalysisWindow.
 */
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

std::shared_ptr<DuplicateAnalysisViewer> AppCoordinator::viewerViewModel(const std::string& rootPath) const {
  for (const auto& [rootURL, viewer] : viewerWindows_.viewers()) {
    if (viewer->rootPath() == rootPath) {
      return viewer->duplicateAnalysisViewer();
    }
  }
  return nullptr;
}

void AppCoordinator::showDuplicateAnalysisWindow(const std::string& rootPath) {
  DuplicateAnalysisWindow* entry = nullptr;
  if (const auto open = duplicateAnalysisWindowControllers_.find(rootPath);
      open != duplicateAnalysisWindowControllers_.end()) {
    entry = &open->second;
  } else {
    entry = makeDuplicateAnalysisWindow(rootPath);
  }
  if (entry == nullptr) {
    return;
  }
  entry->link->bind(viewerViewModel(rootPath));
  entry->window->bringToFront();
}

AppCoordinator::DuplicateAnalysisWindow* AppCoordinator::makeDuplicateAnalysisWindow(const std::string& rootPath) {
  if (!services_.makeDuplicateAnalysisWindow || isShuttingDown_) {
    return nullptr;
  }
  auto link = std::make_shared<DuplicateAnalysisViewerLink>();
  std::shared_ptr<CoordinatedWindow> window = services_.makeDuplicateAnalysisWindow(rootPath, link);
  if (!window) {
    return nullptr;
  }
  // The callback holds the coordinator and the window weakly, so it keeps neither alive. The
  // window is compared as well as the path: a late close of an older window must not erase the
  // entry a newer one holds under the same path.
  window->setOnWindowWillClose([weak = weak_from_this(), rootPath, closing = std::weak_ptr(window)] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    const auto open = self->duplicateAnalysisWindowControllers_.find(rootPath);
    if (open != self->duplicateAnalysisWindowControllers_.end() && open->second.window == closing.lock()) {
      self->duplicateAnalysisWindowControllers_.erase(open);
    }
  });
  return &duplicateAnalysisWindowControllers_.insert_or_assign(rootPath, DuplicateAnalysisWindow{window, link})
              .first->second;
}

void AppCoordinator::rebindDuplicateAnalysisLinks() {
  for (auto& [rootPath, entry] : duplicateAnalysisWindowControllers_) {
    entry.link->bind(viewerViewModel(rootPath));
  }
}

void AppCoordinator::closeDuplicateAnalysisWindow(const std::string& rootPath) {
  // The entry leaves the map before closeWindow, so a close callback that runs during the call
  // finds nothing to erase.
  if (auto closing = duplicateAnalysisWindowControllers_.extract(rootPath)) {
    closing.mapped().window->closeWindow();
  }
}

}  // namespace quorrel
