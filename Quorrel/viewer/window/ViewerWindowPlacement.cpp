/*
 * Chooses a window's opening frame, fits it to the screen if one is known, and saves the result,
 * so a default frame becomes the root's remembered one.
 */
#include "Quorrel/viewer/window/ViewerWindowPlacement.h"

#include <algorithm>

namespace quorrel {

WindowRect ViewerWindowPlacement::fit(WindowRect frame, WindowRect visible, Size minimum) {
  // The visible size is applied last and wins over the minimum.
  const double width = std::min(visible.width, std::max(frame.width, minimum.width));
  const double height = std::min(visible.height, std::max(frame.height, minimum.height));
  // The width no longer exceeds the visible one, so the right-hand limit cannot push the window
  // past the left edge. On a screen from 0 to 1920, a frame at x 1500 and 1100 wide moves to 820.
  return {std::min(visible.maxX() - width, std::max(frame.x, visible.x)),
          std::min(visible.maxY() - height, std::max(frame.y, visible.y)), width, height};
}

ViewerWindowPlacement ViewerWindowPlacement::place(const ViewerWindowFrameStore& store, std::string_view rootPath,
                                                   WindowRect centredDefault, std::optional<WindowRect> visible) {
  ViewerWindowPlacement placement{centredDefault, std::nullopt, false};
  if (const std::optional<WindowRect> stored = store.storedFrame(rootPath)) {
    placement.frame = *stored;
  } else if (const std::optional<WindowRect> legacy = store.legacyFrame()) {
    placement.frame = *legacy;
  } else {
    placement.centredDefault = true;
  }
  if (visible) {
    const Size minimum{std::min(visible->width, minimumWidth), std::min(visible->height, minimumHeight)};
    placement.minimumSize = minimum;
    placement.frame = fit(placement.frame, *visible, minimum);
  }
  store.saveFrame(placement.frame, rootPath);
  return placement;
}

}  // namespace quorrel
