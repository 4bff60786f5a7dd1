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

}  // namespace quorrel
