/*
 * Takes a picture of the whole primary screen, which window id 0 stands for, and reports a missing
 * screen or an empty grab as an error text.
 */
#include "tools/quorrel-ui-shot/DisplayGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace quorrel {

std::expected<QImage, std::string> grabWholeDisplay() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return std::unexpected("the display has no screen");
  }
  const QPixmap picture = screen->grabWindow(0);
  if (picture.isNull()) {
    return std::unexpected("the display could not be grabbed");
  }
  return picture.toImage();
}

}  // namespace quorrel
