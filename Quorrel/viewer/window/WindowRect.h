#pragma once

namespace quorrel {

// A window's frame on the desktop, in device-independent pixels, origin at its top-left corner
// (y grows downwards, as on the screen).
struct WindowRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double maxX() const { return x + width; }
  double maxY() const { return y + height; }

  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

}  // namespace quorrel
