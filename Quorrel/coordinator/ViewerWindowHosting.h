#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Quorrel/viewer/window/WindowRect.h"

namespace quorrel {

// A top-level window one controller gave up so that another can adopt it. The window object is
// the toolkit's and opaque here; whoever adopts it takes it over, and a window nobody adopted
// closes when the last copy goes.
struct DetachedHostedWindow {
  std::shared_ptr<void> window;
  WindowRect frame;
};

// Identifies a window for comparing with the key window; never dereferenced.
using HostedWindowIdentity = const void*;

// A controller of one scan root's window (viewer, scan placeholder or forgotten scan) as the
// coordinator arranges it: the shared arrangement moves one window from controller to
// controller instead of opening a second. Main queue only.
class ViewerWindowHosting {
 public:
  virtual ~ViewerWindowHosting();

  // Gives up the window with the frame it had; none without a window (or for a viewer that owns
  // its actor).
  virtual std::optional<DetachedHostedWindow> detachWindow() = 0;
  // Takes the window over at `frame`, titled for this controller's root; the controller's own
  // window goes without ever being shown.
  virtual void adoptWindow(DetachedHostedWindow window) = 0;
  // The current window; none once it was given up.
  virtual HostedWindowIdentity windowIdentity() const = 0;
  // Shows the window without making it key.
  virtual void showWindow() = 0;
  virtual void closeWindow() = 0;
  // Shows the window, raises it and makes it the key window.
  virtual void bringToFront() = 0;
  // Called once after the window closed.
  virtual void setOnWindowWillClose(std::function<void()> closed) = 0;
};

}  // namespace quorrel
