#pragma once

namespace quorrel {

// The Memory Timeline window as the coordinator keeps it; the toolkit's window is opaque here.
// Closing it, by the user or through closeWindow(), stops its view model observing. Main queue only.
class MemoryTimelineWindowHosting {
 public:
  virtual ~MemoryTimelineWindowHosting() = default;

  // Shows the window, raises it and makes it the key window.
  virtual void bringToFront() = 0;
  virtual void closeWindow() = 0;
};

}  // namespace quorrel
