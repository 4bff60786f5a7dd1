#pragma once

#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>

class QIcon;

namespace quorrel {

// What the status menu's commands do, supplied by the app.
struct StatusItemActions {
  std::function<void()> scanLocation;
  std::function<void()> quit;
  // Called once the menu has closed, after the command it sent (if any) ran, so the caller can
  // tell a dismissed menu from a used one.
  std::function<void()> menuInteractionEnded;
};

// The app's icon in the desktop's tray and its menu: "Scan Location…", then "Quit Quorrel" last.
// Lives on the Qt main thread; a desktop without a tray shows nothing, and the menu still exists.
class StatusItemController {
 public:
  explicit StatusItemController(StatusItemActions actions);
  StatusItemController(const StatusItemController&) = delete;
  StatusItemController& operator=(const StatusItemController&) = delete;

  void setVisible(bool visible);
  void setIcon(const QIcon& icon);
  QMenu& menu();

 private:
  StatusItemActions actions_;
  QMenu menu_;
  QSystemTrayIcon trayIcon_;
};

}  // namespace quorrel
