#include "Quorrel/menubar/ui/StatusItemController.h"

#include <QTimer>

#include <utility>

namespace quorrel {

StatusItemController::StatusItemController(StatusItemActions actions) : actions_(std::move(actions)) {
  menu_.addAction(QStringLiteral("Scan Location\u2026"), [this] {
    if (actions_.scanLocation) {
      actions_.scanLocation();
    }
  });
  menu_.addAction(QStringLiteral("Quit Quorrel"), [this] {
    if (actions_.quit) {
      actions_.quit();
    }
  });
  // The menu hides before its action is triggered: the end is told one turn later, after it.
  QObject::connect(&menu_, &QMenu::aboutToHide, [this] {
    QTimer::singleShot(0, &menu_, [this] {
      if (actions_.menuInteractionEnded) {
        actions_.menuInteractionEnded();
      }
    });
  });
  trayIcon_.setContextMenu(&menu_);
  trayIcon_.setToolTip(QStringLiteral("Quorrel"));
}

void StatusItemController::setVisible(bool visible) { trayIcon_.setVisible(visible); }

void StatusItemController::setIcon(const QIcon& icon) { trayIcon_.setIcon(icon); }

}  // namespace quorrel
