#pragma once

class QWidget;

namespace quorrel {

// Moves a top-level window, at its current size, to the middle of its screen's free area (the
// primary screen before it is shown); nothing when there is no screen.
void centreOnScreen(QWidget& window);

}  // namespace quorrel
