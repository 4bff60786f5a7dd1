#pragma once

#include <optional>
#include <string_view>

#include "Quorrel/viewer/window/ViewerWindowFrameStore.h"
#include "Quorrel/viewer/window/WindowRect.h"

namespace quorrel {

// Where a viewer-style window opens: the frame remembered for its root, else the legacy frame,
// else centred at the default size; always fitted into the screen's available area and then
// remembered again. The same rule places the windows that stand in for a viewer, so a root keeps
// one position whichever of them shows it.
struct ViewerWindowPlacement {
  static constexpr double defaultContentWidth = 1360;
  static constexpr double defaultContentHeight = 840;
  static constexpr double minimumWidth = 1100;
  static constexpr double minimumHeight = 660;

  struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };

  // The window's frame and, when a screen was known, its minimum size lowered to that screen.
  // `centredDefault`: neither a remembered nor the legacy frame was found, so the default content
  // size is what counts once the window's decorations are known.
  WindowRect frame;
  std::optional<Size> minimumSize;
  bool centredDefault = false;

  friend bool operator==(const ViewerWindowPlacement&, const ViewerWindowPlacement&) = default;

  // `frame` grown to the minimum size, shrunk to `visible`, then moved so that it lies inside it.
  static WindowRect fit(WindowRect frame, WindowRect visible, Size minimum);

  // The placement of `rootPath`'s window. `centredDefault` is the window centred at the default
  // content size (its decorations included); `visible` the screen's available area, nothing
  // without a screen. Saves the frame it chose.
  static ViewerWindowPlacement place(const ViewerWindowFrameStore& store, std::string_view rootPath,
                                     WindowRect centredDefault, std::optional<WindowRect> visible);
};

}  // namespace quorrel
