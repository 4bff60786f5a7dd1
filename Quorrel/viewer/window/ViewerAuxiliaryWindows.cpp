/*
 * Opens auxiliary windows on demand, keeping each in the slot of its kind until all are closed.
 */
#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"

namespace quorrel {

void ViewerAuxiliaryWindows::open(ViewerAuxiliaryWindowKind kind, ViewerViewModel& model,
                                  const std::optional<std::string>& bandID) {
  std::unique_ptr<ViewerAuxiliaryWindow>& window = windows_[index(kind)];
  if (!window) {
    const Factory& factory = factories_[index(kind)];
    if (!factory) {
      return;
    }
    window = factory(model);
  }
  // A factory may return null; the slot then stays empty and the next open asks it again.
  if (window) {
    window->present(bandID);
  }
}

void ViewerAuxiliaryWindows::closeAll() {
  for (std::unique_ptr<ViewerAuxiliaryWindow>& window : windows_) {
    if (window) {
      window->close();
      window.reset();
    }
  }
}

}  // namespace quorrel
