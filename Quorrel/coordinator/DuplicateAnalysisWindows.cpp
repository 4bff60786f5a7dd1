/*
 * Keeps at most one duplicate analysis window per root path, each with a link bound to the root's
 * viewer view model. Showing reuses or makes the entry and binds it again; a window's close
 * callback removes its entry.
 */
#include "Quorrel/coordinator/DuplicateAnalysisWindows.h"

#include <utility>

namespace quorrel {

DuplicateAnalysisWindows::DuplicateAnalysisWindows(Collaborators collaborators)
    : collaborators_(std::move(collaborators)) {}

void DuplicateAnalysisWindows::showDuplicateAnalysisWindow(const std::string& rootPath) {
  DuplicateAnalysisWindow* entry = nullptr;
  if (const auto open = windows_.find(rootPath); open != windows_.end()) {
    entry = &open->second;
  } else {
    entry = makeDuplicateAnalysisWindow(rootPath);
  }
  if (entry == nullptr) {
    return;
  }
  entry->link->bind(collaborators_.viewerViewModel(rootPath));
  entry->window->bringToFront();
}

DuplicateAnalysisWindows::DuplicateAnalysisWindow* DuplicateAnalysisWindows::makeDuplicateAnalysisWindow(
    const std::string& rootPath) {
  // During shutdown no window is made, though one already open can still be shown.
  if (!collaborators_.makeWindow || collaborators_.isShuttingDown()) {
    return nullptr;
  }
  auto link = std::make_shared<DuplicateAnalysisViewerLink>();
  std::shared_ptr<CoordinatedWindow> window = collaborators_.makeWindow(rootPath, link);
  if (!window) {
    return nullptr;
  }
  // `alive` is checked before `this` is touched, as the window may outlive this object. The window
  // is captured weakly so that its own callback does not keep it alive.
  window->setOnWindowWillClose([alive = std::weak_ptr(alive_), this, rootPath, closing = std::weak_ptr(window)] {
    if (!alive.lock()) {
      return;
    }
    const auto open = windows_.find(rootPath);
    // A late close of an older window must not remove a newer one under the same root.
    if (open != windows_.end() && open->second.window == closing.lock()) {
      windows_.erase(open);
    }
  });
  return &windows_.insert_or_assign(rootPath, DuplicateAnalysisWindow{window, link}).first->second;
}

void DuplicateAnalysisWindows::rebindDuplicateAnalysisLinks() {
  for (auto& [rootPath, entry] : windows_) {
    entry.link->bind(collaborators_.viewerViewModel(rootPath));
  }
}

void DuplicateAnalysisWindows::closeDuplicateAnalysisWindow(const std::string& rootPath) {
  // Taken out of the map first, so the close callback finds nothing to erase while the node still
  // owns the window.
  if (auto closing = windows_.extract(rootPath)) {
    closing.mapped().window->closeWindow();
  }
}

void DuplicateAnalysisWindows::closeDuplicateAnalysisWindows() {
  // The loop runs over the moved-out map, so callbacks that touch `windows_` cannot upset the
  // iteration.
  for (const auto& [rootPath, entry] : std::exchange(windows_, {})) {
    entry.window->closeWindow();
  }
}

}  // namespace quorrel
