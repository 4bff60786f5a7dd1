/*
 * Picks one window to bring forward; the fallback search skips QMenu objects because an open menu
 * is a visible top-level widget too and could otherwise be taken.
 */
#include "Quorrel/tray/ui/PresentationModeActivation.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace quorrel {

void activateFrontWindow() {
  QWidget* window = QApplication::activeWindow();
  if (window == nullptr) {
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
      if (candidate->isVisible() && qobject_cast<QMenu*>(candidate) == nullptr) {
        window = candidate;
        break;
      }
    }
  }
  if (window != nullptr) {
    window->raise();
    window->activateWindow();
  }
}

}  // namespace quorrel
