#include "Quorrel/widgets/ui/WindowPlacement.h"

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
