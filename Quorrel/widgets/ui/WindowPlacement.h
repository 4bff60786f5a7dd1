#pragma once

class QWidget;

namespace quorrel {

// Moves a top-level window, at its current size, to the middle of its screen's free area (the
// primary screen before it is shown); nothing when there is no screen.
void centreOnScreen(QWidget& window);

// Moves a shown window whose frame (title bar included) reaches past its screen's free area back
// inside it, as far as it fits; true when it moved.
bool keepFrameOnScreen(QWidget& window);

// Takes a top-level window the user minimised out of the taskbar: asked for again, a window comes
// back rather than staying minimised. Nothing for a window that is not minimised.
void unminimize(QWidget& window);

// Shows the window un-minimised, above the app's other windows, and gives it the focus.
void bringWindowToFront(QWidget& window);

}  // namespace quorrel
