#include "Quorrel/menubar/ui/StatusItemController.h"

#include <QCursor>
#include <QIcon>
#include <QKeySequence>

namespace quorrel {

StatusItemController::StatusItemController(StatusItemActions actions) : actions_(std::move(actions)) {
  menu_.setObjectName(QStringLiteral("statusMenu"));
  QAction* scan = menu_.addAction(QStringLiteral("Scan Location…"), [this] {
    if (actions_.scanLocation) {
      actions_.scanLocation();
    }
  });
  scan->setObjectName(QStringLiteral("statusMenuScanLocation"));
  menu_.addSeparator();
  QAction* quit = menu_.addAction(QStringLiteral("Quit Quorrel"), [this] {
    if (actions_.quit) {
      actions_.quit();
    }
  });
  quit->setObjectName(QStringLiteral("statusMenuQuit"));
  quit->setShortcut(QKeySequence::Quit);

  // A menu hides before its chosen action fires: the end is reported from the event loop's next
  // turn, by which time the action has run.
  QObject::connect(&menu_, &QMenu::aboutToHide, &menu_, [this] {
    QMetaObject::invokeMethod(
        &menu_,
        [this] {
          if (actions_.menuInteractionEnded) {
            actions_.menuInteractionEnded();
          }
        },
        Qt::QueuedConnection);
  });

  trayIcon_.setToolTip(QStringLiteral("Quorrel"));
  trayIcon_.setContextMenu(&menu_);
  // Trays that send a plain click rather than opening the context menu get the menu too.
  QObject::connect(&trayIcon_, &QSystemTrayIcon::activated, &menu_, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && !menu_.isVisible()) {
      menu_.popup(QCursor::pos());
    }
  });
}

void StatusItemController::setVisible(bool visible) { trayIcon_.setVisible(visible); }

void StatusItemController::setIcon(const QIcon& icon) { trayIcon_.setIcon(icon); }

QMenu& StatusItemController::menu() { return menu_; }

}  // namespace quorrel
