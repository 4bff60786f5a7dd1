#include "Quorrel/widgets/ui/WindowPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quorrel {

void centreOnScreen(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    return;
  }
  const QPoint centre = screen->availableGeometry().center();
  window.move(centre.x() - window.width() / 2, centre.y() - window.height() / 2);
}

bool keepFrameOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    return false;
  }
  const QRect area = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
  const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
  if (x == frame.x() && y == frame.y()) {
    return false;
  }
  window.move(x, y);
  return true;
}

void unminimize(QWidget& window) {
  // Through the widget, which keeps its own record of its state: a state set on its native
  // window alone would be undone by the widget's next show.
  if (window.isMinimized()) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  }
}

void bringWindowToFront(QWidget& window) {
  unminimize(window);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace quorrel
